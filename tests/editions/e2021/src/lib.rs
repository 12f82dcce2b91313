#![deny(warnings)]

extern crate tarvo;
#[cfg(test)]
extern crate tarvo_json;

#[path = "../../shared/types.rs"]
pub mod types;

#[cfg(test)]
#[path = "../../shared/check.rs"]
mod check;
