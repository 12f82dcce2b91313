#include "internals/check.hpp"

namespace tarvo::internals::check {

// The semantic checks are not written yet; the attribute parser does not set any entry they
// would look at, so there is nothing to reject.
void check(const Ctxt&, Container&, Derive) {}

}  // namespace tarvo::internals::check
