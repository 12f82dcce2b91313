//! Macros that formats use at their crate root.

/// Expands to the items it is given. Formats written when 128-bit integers
/// were optional wrap their `i128`/`u128` methods in it; every target has
/// them now, so the items are always kept.
///
/// ```
/// # extern crate tarvo_base as tarvo;
/// struct Sink;
/// impl Sink {
///     tarvo::tarvo_if_integer128! {
///         fn widest(&self) -> u128 { u128::MAX }
///     }
/// }
/// assert_eq!(Sink.widest(), u128::MAX);
/// ```
#[macro_export]
macro_rules! tarvo_if_integer128 {
    ($($tt:tt)*) => {
        $($tt)*
    };
}
