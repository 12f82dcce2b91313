// Not about the derives: pins down how the harness reads the compiler's own spans.
fn main() {
    let small: u8 = "text";
    //~^ 21-27 mismatched types
    let _wide: u8 = (
        1u16
    );
    //~^^^ 21-+2:6 mismatched types
    missing_function(); //~ 5-21 cannot find function `missing_function` in this scope
}
