/*
 * Stores reported errors until `check` merges them into one; an empty optional means the collector
 * is closed.
 */
#include "internals/ctxt.hpp"

#include <exception>
#include <stdexcept>

namespace tarvo::internals {

Ctxt::~Ctxt() noexcept(false) {
    // Throwing while another exception unwinds the stack would end the program, so the reminder is
    // dropped then.
    if (errors_ && std::uncaught_exceptions() == 0) {
        throw std::logic_error("forgot to check for errors");
    }
}

void Ctxt::push(syntax::Error err) const {
    if (!errors_) throw std::logic_error("error reported to a closed collector");
    errors_->push_back(std::move(err));
}

std::optional<syntax::Error> Ctxt::check() && {
    if (!errors_) throw std::logic_error("collector checked twice");
    std::vector<syntax::Error> errors = std::move(*errors_);
    errors_.reset();
    if (errors.empty()) return std::nullopt;
    syntax::Error combined = std::move(errors.front());
    for (size_t i = 1; i < errors.size(); ++i) combined.combine(std::move(errors[i]));
    return combined;
}

}  // namespace tarvo::internals
