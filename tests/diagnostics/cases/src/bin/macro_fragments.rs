// Errors in what macro fragments hand over: inside a `$m:meta` at the item's own tokens in the
// invocation, and at the fragment's place in the macro for a value or key that is one whole
// fragment, as for `$tag:expr` values. (Annotated below the invocation, in report order.)
use tarvo::Serialize;

macro_rules! through {
    ($meta:meta, $flag:meta, $key:path, $lt:lifetime, $with:literal) => {
        #[derive(Serialize)]
        #[tarvo($meta)]
        #[tarvo($flag)]
        #[tarvo($key = "k")]
        struct Through<$lt> {
            #[tarvo(borrow = "'b")]
            text: &$lt str,
            #[tarvo(with = $with)]
            number: u8,
        }
    };
}

through!(renam = "x", deny_unknown_fields = "t", tag_name, 'a, 5);
//~^ 10-15 unknown tarvo container attribute `renam`
//~^^ 43-44 expected `,`
//~^13 17-21 unknown tarvo container attribute `tag_name`
//~^12 13-+1:27 field `text` does not have lifetime 'b
//~^11 28-33 expected tarvo with attribute to be a string: `with = "..."`

fn main() {}
