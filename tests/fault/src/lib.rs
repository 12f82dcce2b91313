//! The core throws on this item when built with `-DTARVO_FAULT_INJECTION`.

#[derive(tarvo::Serialize)]
pub struct TarvoInjectedFault;
