//! Derive macros `Serialize` and `Deserialize`.
use proc_macro::TokenStream;

#[proc_macro_derive(Serialize, attributes(tarvo))]
pub fn derive_serialize(_input: TokenStream) -> TokenStream {
    TokenStream::new()
}

#[proc_macro_derive(Deserialize, attributes(tarvo))]
pub fn derive_deserialize(_input: TokenStream) -> TokenStream {
    TokenStream::new()
}
