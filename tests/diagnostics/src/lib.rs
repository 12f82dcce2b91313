//! Compiles the failing cases in `cases/` with the real compiler, in one cargo run, and
//! compares each case's errors (message, and where its primary span starts and ends) with
//! the annotations written in the case.

pub mod annotation;
pub mod json;
pub mod run;
