//! The tarvo guide, one module per page, so that `cargo test -p tarvo_docs`
//! compiles and runs every Rust block of every page.
#![doc = include_str!("../README.md")]

macro_rules! pages {
    ($($module:ident = $file:literal;)*) => {
        $(
            #[doc = include_str!($file)]
            pub mod $module {}
        )*
    };
}

// One line per page, in reading order.
pages! {
    getting_started = "../getting-started.md";
    attributes_container = "../attributes-container.md";
    attributes_variant = "../attributes-variant.md";
    attributes_field = "../attributes-field.md";
    enum_representations = "../enum-representations.md";
    data_model = "../data-model.md";
    borrowing = "../borrowing.md";
    remote_types = "../remote-types.md";
    hand_written_impls = "../hand-written-impls.md";
    writing_a_format = "../writing-a-format.md";
    errors = "../errors.md";
    expand_tool = "../expand-tool.md";
    building = "../building.md";
}
