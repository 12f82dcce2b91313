// The error collector of one derive invocation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "syntax/error.hpp"
#include "tokens/template.hpp"

namespace tarvo::internals {

// Builders and checks report through a shared, read-only handle and go on with a neutral
// value; the expand step closes the collector with `check`. Never shared across threads.
class Ctxt {
public:
    Ctxt() : errors_(std::vector<syntax::Error>{}) {}
    Ctxt(const Ctxt&) = delete;
    Ctxt& operator=(const Ctxt&) = delete;
    // An expand step that forgets to close its collector is our bug, not the user's.
    ~Ctxt() noexcept(false);

    // One message spanning the first to the last token `obj` prints to (the call site when
    // it prints to none).
    template <tokens::ToTokens T>
    void error_spanned_by(const T& obj, std::string msg) const {
        push(syntax::Error::new_spanned(obj, std::move(msg)));
    }
    // An error of the parser or of the attribute walker, with all its messages.
    void syntax_error(syntax::Error err) const { push(std::move(err)); }

    // Closes the collector: nothing, or one error holding every message in report order.
    std::optional<syntax::Error> check() &&;

private:
    void push(syntax::Error err) const;
    mutable std::optional<std::vector<syntax::Error>> errors_;
};

}  // namespace tarvo::internals
