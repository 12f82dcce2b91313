//! The depth budget of replaying buffered content.
//!
//! Replaying recurses once per nested value, and some types recurse without
//! consuming anything (`struct List(Option<Box<List>>)` read from `1`, an
//! untagged enum whose variant is the enum itself), so the replay measures
//! the stack it uses, like a format's reader does: the address of a local at
//! the outermost level and at a deeper one give the stack used in between.
//! A count of levels backs the measure up, for recursion that the optimiser
//! turned into a loop and that therefore uses no stack at all.

use crate::de::{Deserializer, Error};

/// The stack that nesting may use below its outermost level unless the
/// format tells otherwise: half of the 2 MiB a spawned thread gets.
const DEFAULT_STACK_BUDGET: usize = 1 << 20;

/// The fewest bytes of stack one level of replay takes; it turns the stack
/// budget into a bound on levels that only a loop can reach.
const MIN_LEVEL_COST: usize = 16;

/// An approximation of the stack pointer: the address of a local of the
/// caller (the function is always inlined).
#[inline(always)]
fn stack_address() -> usize {
    let marker = 0u8;
    core::hint::black_box(&marker) as *const u8 as usize
}

/// Where the stack of one reading started and how much of it nesting may
/// take. Formats that measure their own nesting hand theirs over, so that a
/// replay inside their reading shares their budget instead of adding to it.
///
/// It also carries whether the format that filled a buffer is meant for
/// people: a replay tells its values what the format would have told them,
/// so that types with a textual and a compact form read back the form they
/// were written in.
#[derive(Clone, Copy, Debug)]
pub struct StackLimit {
    base: usize,
    budget: usize,
    human_readable: bool,
}

impl StackLimit {
    /// A limit measured from the caller's frame, with the default budget.
    #[inline(always)]
    pub fn here() -> StackLimit {
        StackLimit { base: stack_address(), budget: DEFAULT_STACK_BUDGET, human_readable: true }
    }

    /// A limit measured from `base`, an address on the current stack.
    pub fn new(base: usize, budget: usize) -> StackLimit {
        StackLimit { base, budget, human_readable: true }
    }

    /// The limit of the reading `deserializer` belongs to (or one measured
    /// from the caller's frame), with its format's human-readable flag.
    #[inline(always)]
    pub(crate) fn of<'de, D: Deserializer<'de>>(deserializer: &D) -> StackLimit {
        let limit = deserializer.__private_stack_limit().unwrap_or_else(StackLimit::here);
        StackLimit { human_readable: deserializer.is_human_readable(), ..limit }
    }

    pub(crate) fn with_human_readable(self, human_readable: bool) -> StackLimit {
        StackLimit { human_readable, ..self }
    }

    #[inline(always)]
    pub(crate) fn human_readable(&self) -> bool {
        self.human_readable
    }

    #[inline(always)]
    fn allows(&self) -> bool {
        self.base.abs_diff(stack_address()) <= self.budget
    }
}

/// The nesting of one replay, passed down by value to every nested level.
#[derive(Clone, Copy, Debug)]
pub(crate) struct Nest {
    limit: StackLimit,
    levels: usize,
}

impl Nest {
    #[inline(always)]
    pub(crate) fn here() -> Nest {
        Nest::within(None)
    }

    /// The outermost level of a replay inside `limit`, or here.
    #[inline(always)]
    pub(crate) fn within(limit: Option<StackLimit>) -> Nest {
        Nest { limit: limit.unwrap_or_else(StackLimit::here), levels: 0 }
    }

    pub(crate) fn limit(&self) -> StackLimit {
        self.limit
    }

    /// The next level down, or the error that ends a replay nested too deep.
    #[inline(always)]
    pub(crate) fn deeper<E: Error>(self) -> Result<Nest, E> {
        if self.levels >= self.limit.budget / MIN_LEVEL_COST || !self.limit.allows() {
            return Err(E::custom("recursion limit exceeded"));
        }
        Ok(Nest { limit: self.limit, levels: self.levels + 1 })
    }
}
