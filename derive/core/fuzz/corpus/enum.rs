#[derive(Serialize)]
#[tarvo(rename = "x", tag = "t")]
pub enum E<T: Clone, const N: usize> where T: Default { A { #[tarvo(skip)] a: [T; N] }, B(Vec<T::Item>), C = 3 }