//! Safe access to the C++ core: the derive expansion over the token wire format, and the
//! source-text expansion the expand tool uses.
//!
//! Every call runs on a thread of its own with the stack the core asks for
//! (`tarvo_stack_bytes`): the core's walks over types and token trees recurse one or a few
//! frames per level, and the thread the compiler runs a proc-macro on has neither the room
//! for the deepest input the core accepts nor a way to learn how much of it is left.


#[repr(C)]
struct Buffer {
    data: *mut u8,
    len: usize,
}

extern "C" {
    fn tarvo_derive(derive: u32, input: *const u8, len: usize, out: *mut Buffer) -> u32;
    fn tarvo_expand_source(derives: u32, text: *const u8, len: usize, out: *mut Buffer) -> u32;
    fn tarvo_buffer_free(buffer: *mut Buffer);
    fn tarvo_stack_bytes() -> usize;
}

const OK: u32 = 0;
const FAULT: u32 = 1;
const ERRORS: u32 = 2;

/// Which derive to run.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Derive {
    Serialize = 0,
    Deserialize = 1,
}

/// A broken invariant inside the core; the message says what broke.
#[derive(Debug)]
pub struct Fault(pub String);

/// Runs one derive over the item encoded in the token wire format and returns the output in
/// the same format (generated code, or `compile_error!` invocations).
pub fn derive(which: Derive, input: &[u8]) -> Result<Vec<u8>, Fault> {
    let (status, bytes) = call(|out| unsafe { tarvo_derive(which as u32, input.as_ptr(), input.len(), out) });
    match status {
        OK => Ok(bytes),
        _ => Err(Fault(String::from_utf8_lossy(&bytes).into_owned())),
    }
}

/// One error of an item, at a 1-based line and column of the source text.
#[derive(Debug, Clone, PartialEq, Eq)]
pub struct SourceError {
    pub line: u32,
    pub column: u32,
    pub message: String,
}

/// What the expand tool gets for an item's source text.
#[derive(Debug)]
pub enum SourceExpansion {
    Code(String),
    Errors(Vec<SourceError>),
}

/// Expands the item in `text`. `derives` is a bit set (1 Serialize, 2 Deserialize); 0 runs
/// the derives that the item's own `#[derive(...)]` names.
pub fn expand_source(derives: u32, text: &str) -> Result<SourceExpansion, Fault> {
    let (status, bytes) =
        call(|out| unsafe { tarvo_expand_source(derives, text.as_ptr(), text.len(), out) });
    let text = String::from_utf8_lossy(&bytes).into_owned();
    match status {
        OK => Ok(SourceExpansion::Code(text)),
        ERRORS => Ok(SourceExpansion::Errors(text.lines().filter_map(parse_error_line).collect())),
        FAULT => Err(Fault(text)),
        other => Err(Fault(format!("unknown status {other} from the core"))),
    }
}

fn parse_error_line(line: &str) -> Option<SourceError> {
    let mut parts = line.splitn(3, '\t');
    let line_no = parts.next()?.parse().ok()?;
    let column = parts.next()?.parse().ok()?;
    let message = parts.next()?.to_string();
    Some(SourceError { line: line_no, column, message })
}

fn call(f: impl FnOnce(*mut Buffer) -> u32 + Send) -> (u32, Vec<u8>) {
    on_core_stack(move || {
        let mut buffer = Buffer { data: std::ptr::null_mut(), len: 0 };
        let status = f(&mut buffer);
        let bytes = if buffer.data.is_null() {
            Vec::new()
        } else {
            // SAFETY: the core hands out `len` initialised bytes that stay valid until freed.
            unsafe { std::slice::from_raw_parts(buffer.data, buffer.len) }.to_vec()
        };
        // SAFETY: the buffer came from the core and is freed exactly once.
        unsafe { tarvo_buffer_free(&mut buffer) };
        (status, bytes)
    })
}

/// Runs `f` on a new thread with the core's stack and waits for it. Only the pages a deep
/// input touches are committed; the reservation is returned when the thread ends.
fn on_core_stack<T: Send>(f: impl FnOnce() -> T + Send) -> T {
    // SAFETY: a constant read from the core, no arguments.
    let stack_bytes = unsafe { tarvo_stack_bytes() };
    std::thread::scope(|scope| {
        let thread = std::thread::Builder::new()
            .name("tarvo-core".to_string())
            .stack_size(stack_bytes)
            .spawn_scoped(scope, f)
            .unwrap_or_else(|err| {
                panic!("cannot start the tarvo core's thread with {} MiB of stack: {err}", stack_bytes >> 20)
            });
        match thread.join() {
            Ok(value) => value,
            Err(panic) => std::panic::resume_unwind(panic),
        }
    })
}
