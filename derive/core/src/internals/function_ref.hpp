// A reference to a callable, for a parameter the callee only calls before it returns: the
// attribute walks' handlers, the generators' per-field and per-variant bodies.
//
// `std::function` compiles, for every callable it is built from, a manager that copies and
// destroys a stored copy, and the wrapper's own copy, move and destruction; a reference is two
// pointers and one calling function per callable. It does not own what it refers to: the
// callable must outlive the reference, which a lambda written as the argument does.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tarvo::internals {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_object_v<std::remove_reference_t<F>> &&
                 std::is_invocable_r_v<R, F&, Args...>)
    FunctionRef(F&& f) noexcept  // converts implicitly, as `std::function` does
        : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_(&call_object<std::remove_reference_t<F>>) {}

    R operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

private:
    template <class F>
    static R call_object(void* callable, Args... args) {
        return (*static_cast<F*>(callable))(std::forward<Args>(args)...);
    }

    void* callable_;
    R (*call_)(void*, Args...);
};

}  // namespace tarvo::internals
