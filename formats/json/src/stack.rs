//! Bounding recursion by the stack it uses.
//!
//! Nested data is read and written by recursion: one or more calls per
//! array, object, option or newtype. Counting levels does not bound the
//! stack, since a level costs from about a hundred bytes to several
//! kilobytes depending on the types and the build. So the guards here
//! measure instead: the address of a local variable at the outermost level
//! and at a deeper one give the stack used in between, and past a budget
//! the operation fails with an error instead of overflowing the stack.

/// The stack that reading or writing one value may use for its nesting
/// unless told otherwise. It leaves half of the 2 MiB a spawned thread gets
/// by default to the caller and to the calls below the last check.
pub(crate) const DEFAULT_STACK_BUDGET: usize = 1 << 20;

/// The fewest bytes of stack a level takes. A recursion that the optimiser
/// turned into a loop takes none, so the stack alone would never stop it:
/// the budget also bounds the levels, at this cost each, far beyond what a
/// real level lets the stack hold.
const MIN_LEVEL_COST: usize = 16;

/// An approximation of the stack pointer: the address of a local of the
/// caller (the function is always inlined).
#[inline(always)]
fn stack_address() -> usize {
    let marker = 0u8;
    &marker as *const u8 as usize
}

/// The stack position of an outermost level, for recursion that passes its
/// state down by value.
#[derive(Clone, Copy)]
pub(crate) struct StackLimit {
    base: usize,
    budget: usize,
    /// The levels below the outermost one, for `nested`.
    levels: usize,
}

impl StackLimit {
    /// A limit measured from the caller's frame.
    #[inline(always)]
    pub(crate) fn here(budget: usize) -> StackLimit {
        StackLimit { base: stack_address(), budget, levels: 0 }
    }

    /// Whether the caller's frame is still within the budget.
    #[inline(always)]
    pub(crate) fn allows(&self) -> bool {
        self.base.abs_diff(stack_address()) <= self.budget
    }

    /// The limit one level further down, if the caller's frame is within
    /// the budget and the levels are too.
    #[inline(always)]
    pub(crate) fn nested(self) -> Option<StackLimit> {
        let levels = self.levels + 1;
        (self.allows() && levels < self.budget / MIN_LEVEL_COST).then_some(StackLimit { levels, ..self })
    }
}

/// The nesting of one serializer or deserializer that lives across calls:
/// how many arrays and objects are open (bounded by `max_depth`), and how
/// many guarded levels of any kind, whose outermost one fixes where the
/// stack is measured from.
pub(crate) struct Nesting {
    depth: usize,
    max_depth: usize,
    levels: usize,
    limit: StackLimit,
}

impl Nesting {
    pub(crate) fn new(max_depth: usize, budget: usize) -> Nesting {
        Nesting { depth: 0, max_depth, levels: 0, limit: StackLimit { base: 0, budget, levels: 0 } }
    }

    pub(crate) fn set_max_depth(&mut self, max_depth: usize) {
        self.max_depth = max_depth;
    }

    pub(crate) fn set_stack_budget(&mut self, budget: usize) {
        self.limit.budget = budget;
    }

    /// Enters a level that recurses without an array or object: an option
    /// or a newtype, which types like `struct List(Option<Box<List>>)` nest
    /// as deep as they like. False when the stack budget is spent.
    #[inline(always)]
    pub(crate) fn enter(&mut self) -> bool {
        let here = stack_address();
        // Measured afresh for each outermost value, so that a reader or
        // writer may move between threads between values. A level is never
        // above the outermost one (the stack grows down), so a position
        // above it means the count is left over from a value whose reading
        // or writing failed half-way: it starts afresh too.
        if self.levels == 0 || here > self.limit.base {
            self.limit.base = here;
            self.levels = 0;
            self.depth = 0;
        } else if self.limit.base - here > self.limit.budget || self.levels >= self.limit.budget / MIN_LEVEL_COST {
            return false;
        }
        self.levels += 1;
        true
    }

    #[inline(always)]
    pub(crate) fn leave(&mut self) {
        self.levels -= 1;
    }

    /// Where the outermost open level is and the budget below it, while a
    /// value is being read or written: for a replay of buffered input that
    /// continues the reading, so that both share one budget.
    pub(crate) fn outermost(&self) -> Option<(usize, usize)> {
        (self.levels > 0).then_some((self.limit.base, self.limit.budget))
    }

    /// Enters an array or object. False past `max_depth` of them or when
    /// the stack budget is spent.
    #[inline(always)]
    pub(crate) fn enter_compound(&mut self) -> bool {
        // `enter` first, since it may find the count left over and reset it.
        if !self.enter() {
            return false;
        }
        if self.depth >= self.max_depth {
            self.leave();
            return false;
        }
        self.depth += 1;
        true
    }

    #[inline(always)]
    pub(crate) fn leave_compound(&mut self) {
        self.depth -= 1;
        self.leave();
    }

    /// The open levels, to return to with `restore`.
    #[inline(always)]
    pub(crate) fn snapshot(&self) -> Open {
        Open { depth: self.depth, levels: self.levels }
    }

    /// Returns to the levels of `open`, closing any opened since: for
    /// levels whose closing call never comes because writing failed.
    #[inline(always)]
    pub(crate) fn restore(&mut self, open: Open) {
        self.depth = open.depth;
        self.levels = open.levels;
    }
}

/// The open levels of a [`Nesting`] at one moment.
#[derive(Clone, Copy)]
pub(crate) struct Open {
    depth: usize,
    levels: usize,
}
