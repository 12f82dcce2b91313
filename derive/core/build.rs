//! Compiles the C++ core (src/**/*.cpp) into a static library with the system C++ compiler.
//!
//! The sources are compiled as a few large translation units rather than one per file: a
//! unit is a file generated in OUT_DIR that includes the sources of one or more folders of
//! src/ in name order. The standard headers and the syntax tree's headers, and the inline
//! code they instantiate, are then compiled once per unit instead of once per source file,
//! which is most of what a clean build of the core costs. How many units depends on the job
//! slots, since a unit repeats the header work of the others and is only worth it when it
//! runs beside them: from three slots on, every folder is a unit; on two, the syntax tree's
//! parser (syntax) is one unit, the tokens another, and everything above the syntax tree
//! (internals, the shared generator files of src/, ser, de) with the tree's walks the third; on one slot, syntax is
//! one unit and everything else the other. Editing one source recompiles the
//! unit holding its folder.
//!
//! The rule this puts on contributors: files compiled together share one translation unit,
//! so what a .cpp file declares at namespace scope for itself alone (names in an anonymous
//! namespace, `static` functions, file-level `using` aliases, macros) must have a name no
//! other file of its namespace uses; namespaces mirror folders, so in practice: unique within
//! the folder. Name a helper after what it does in its file (`parse_variant_body`, not
//! `parse_body`). Two such definitions with the same name and parameters, or two types of the
//! same name, stop the build with a redefinition error; a same-named helper with other
//! parameters would compile as an overload, which is why the rule asks for distinct names
//! rather than relying on the error. Macros defined in a .cpp file must be `#undef`ined at
//! its end.
//!
//! Each unit is compiled at the level its code needs:
//! - the tokens at -O1: every expansion runs through them for each token it builds, copies,
//!   moves and prints, and at -Og expansion runs about 50% more instructions;
//! - the syntax tree's parser at -Og: there -Og takes a third of the unit's compile time
//!   (measured with g++ 12: 11.3 CPU-s at -O1, 7.8 at -Og, 12.6 at -O0) for a parse that runs
//!   once per input token;
//! - everything above the syntax tree (the model, the attribute records and checks, the
//!   generators) at -Og with GCC's `-finline-functions-called-once`, which -Og leaves out: that
//!   code does a fixed amount of work per field or variant and spends its time in the token
//!   code. Measured with g++ 12 on the grouping for two slots: that unit's compile time goes from
//!   8.6 CPU-s at -O1 to 6.2. On the expansion benchmark (1000 fields or variants) it costs 10
//!   to 15% more instructions than the same sources at -O1, and plain -Og 15 to 29%. The
//!   generators move the finished impl body and the match arms into the output rather than
//!   copying them, which paid for this: against the sources before that, all at -O1, the four
//!   cases come out between -6.5% and +2.6%. The inline code of the streams (copying, moving
//!   and growing streams of trees) that this unit calls rather than inlines runs at the tokens'
//!   level: the archive is linked whole with the tokens' unit first (see `main`), where pulling
//!   members as symbols are needed would load this unit, which holds the entry points, first
//!   and keep its copies.
//!
//! At -O2, with GCC told to inline in a large unit as it does in a small file, expansion runs
//! 5 to 10% fewer instructions than at -O1 for about 60% more compile time.
//!
//! On two slots the parser and the tokens share one slot, and the rest has the other; the
//! syntax tree's walks and rewrites (`TREE_WALKS`), which only the generators call, go with the
//! rest so that both slots take about as long.
//!
//! `$CXX` names the compiler (default `c++`), `$CXXFLAGS` adds flags. Compiler processes run in
//! parallel up to cargo's job count, the largest unit first, and a slot takes the next unit as
//! soon as its compiler exits. A unit is recompiled only when one of its sources or of the
//! headers they include changed (or a source was added to or removed from its folders).

use std::collections::BTreeMap;
use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::Mutex;
use std::thread;
use std::time::SystemTime;

/// The folders of the syntax tree, in layer order: they come first.
const SYNTAX_TREE: &[&str] = &["tokens", "syntax"];

/// The folder compiled at -Og, in a unit of its own (see the top of this file).
const PARSER: &str = "syntax";

/// The files of the parser's folder that walk and rewrite finished trees: the parser does not
/// use them, the generators do. On two slots they are compiled with everything above the
/// syntax tree, which levels the slots (g++ 12, each unit alone on a core, median of 3, with
/// the walk compiled once and the syntax headers without <memory> and <algorithm>: the
/// parser's unit 10.0 CPU-s before and 8.9 after, the other 12.5 and 12.8, the tokens 4.8).
/// With the nodes of several kinds in tagged storage instead of `std::variant`
/// (`scripts/unit-times main`): the parser's unit 8.6 CPU-s before and 5.8 after, the other
/// 13.0 and 12.3, the tokens 5.0 and 4.7, so the parser's slot is now the shorter (10.5
/// against 12.3); with the walks in the parser's unit, measured apart, the slots would take
/// about 12.1 and 10.9, which is no shorter, so the walks stay here. With the internals'
/// values of several kinds in the same tagged storage and the attribute handlers and
/// generator callbacks taken by reference instead of `std::function`
/// (`scripts/unit-times a2bd604`, one invocation): this unit 13.4 CPU-s before and 12.2 after,
/// the parser 6.2 and 6.4, the tokens 5.7 and 5.7, so both slots now take about 12 CPU-s.
const TREE_WALKS: &[&str] = &["respan.cpp", "split_generics.cpp", "visit.cpp"];

/// The folder whose code every expansion runs per token: a unit holding it is compiled at -O1.
const TOKENS: &str = "tokens";

/// How a unit is compiled (see the top of this file).
#[derive(Clone, Copy, PartialEq)]
enum Level {
    /// The tokens, and any unit that holds them.
    Tokens,
    /// The parser, in a unit of its own.
    Parser,
    /// Everything above the syntax tree.
    Generators,
}

/// One translation unit: the sources of one or more folders, and what compiling them takes.
struct Unit {
    source: PathBuf,
    object: PathBuf,
    depfile: PathBuf,
    /// What it costs to compile, estimated: the order in which units start, largest first.
    size: u64,
    level: Level,
}

fn main() {
    let manifest_dir = PathBuf::from(env::var("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let src_dir = manifest_dir.join("src");
    let out_dir = PathBuf::from(env::var("OUT_DIR").expect("OUT_DIR"));
    let obj_dir = out_dir.join("obj");
    fs::create_dir_all(&obj_dir).expect("create the object directory");

    println!("cargo:rerun-if-changed=src");
    for var in ["CXX", "CXXFLAGS", "AR", "TARVO_CXX_STDLIB"] {
        println!("cargo:rerun-if-env-changed={var}");
    }

    let mut sources = Vec::new();
    collect_sources(&src_dir, &mut sources);
    let jobs: usize = env::var("NUM_JOBS").ok().and_then(|j| j.parse().ok()).unwrap_or(1).max(1);
    let units = write_units(&src_dir, &obj_dir, &sources, jobs);

    let cxx = env::var("CXX").unwrap_or_else(|_| "c++".to_string());
    let extra_flags: Vec<String> = env::var("CXXFLAGS")
        .map(|f| f.split_whitespace().map(str::to_string).collect())
        .unwrap_or_default();

    // The tokens' unit first in the archive, which is linked whole (below): of the copies of an
    // inline function that several units emit, the linker keeps the first object's, so the
    // streams' copying, moving and growing that every unit calls run at the tokens' level.
    let mut objects: Vec<&Unit> = units.iter().collect();
    objects.sort_by_key(|u| u.level != Level::Tokens);
    let objects: Vec<PathBuf> = objects.into_iter().map(|u| u.object.clone()).collect();
    let mut pending: Vec<Unit> = units.into_iter().filter(|u| !is_up_to_date(&u.object, &u.depfile)).collect();
    pending.sort_by(|a, b| b.size.cmp(&a.size));
    compile_all(&cxx, &extra_flags, &src_dir, pending, jobs);
    archive(&out_dir, &objects);

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    // Linked whole, in archive order: pulled member by member, the unit holding the entry points
    // would come first, and its copies of the tokens' inline code, compiled at its lower level.
    println!("cargo:rustc-link-lib=static:+whole-archive=tarvo_core_cpp");
    let stdlib = env::var("TARVO_CXX_STDLIB").unwrap_or_else(|_| default_stdlib(&cxx));
    if !stdlib.is_empty() {
        println!("cargo:rustc-link-lib=dylib={stdlib}");
    }
}

fn collect_sources(dir: &Path, out: &mut Vec<PathBuf>) {
    let entries = fs::read_dir(dir).unwrap_or_else(|e| panic!("read {}: {e}", dir.display()));
    for entry in entries {
        let path = entry.expect("directory entry").path();
        if path.is_dir() {
            collect_sources(&path, out);
        } else if path.extension().is_some_and(|e| e == "cpp") {
            out.push(path);
        }
    }
}

/// The sources of one folder of src/, in name order.
struct Folder {
    name: String,
    files: Vec<PathBuf>,
    /// The bytes of the folder's .cpp and .hpp files (the inline code of its headers is part
    /// of what its sources compile): what decides which unit starts first.
    size: u64,
}

/// Groups the folders into units by the number of job slots, writes each unit's source
/// (only when its text changes, so that an unchanged unit stays up to date) and returns
/// the units.
fn write_units(src_dir: &Path, obj_dir: &Path, sources: &[PathBuf], jobs: usize) -> Vec<Unit> {
    let mut by_folder: BTreeMap<String, Vec<PathBuf>> = BTreeMap::new();
    for source in sources {
        let folder = source.parent().expect("source in a folder").strip_prefix(src_dir).expect("source under src");
        let name = folder.components().map(|c| c.as_os_str().to_string_lossy()).collect::<Vec<_>>().join("/");
        by_folder.entry(name).or_default().push(source.clone());
    }
    let mut folders: Vec<Folder> = by_folder
        .into_iter()
        .map(|(name, mut files)| {
            files.sort();
            let size = folder_bytes(&src_dir.join(&name));
            Folder { name, files, size }
        })
        .collect();
    // The syntax tree first, in layer order, then the other folders by name.
    folders.sort_by_key(|f| SYNTAX_TREE.iter().position(|s| *s == f.name).unwrap_or(SYNTAX_TREE.len()));

    let mut units = Vec::new();
    for group in group_folders(folders, jobs) {
        let name = group.iter().map(|f| if f.name.is_empty() { "src" } else { &f.name }).collect::<Vec<_>>().join("+").replace('/', "__");
        let mut text = String::from("// Generated by build.rs: these sources of src/ as one translation unit.\n");
        for file in group.iter().flat_map(|f| &f.files) {
            text += &format!("#include \"{}\"\n", file.display());
        }
        let source = obj_dir.join(format!("{name}.cpp"));
        if fs::read_to_string(&source).ok().as_deref() != Some(text.as_str()) {
            fs::write(&source, &text).unwrap_or_else(|e| panic!("write {}: {e}", source.display()));
        }
        let level = if group.iter().any(|f| f.name == TOKENS) {
            Level::Tokens
        } else if group.len() == 1 && group[0].name == PARSER {
            Level::Parser
        } else {
            Level::Generators
        };
        units.push(Unit {
            object: obj_dir.join(format!("{name}.o")),
            depfile: obj_dir.join(format!("{name}.d")),
            source,
            size: group.iter().map(|f| f.size).sum(),
            level,
        });
    }
    units
}

/// The parser and everything else on one slot; the parser, the other folders of the syntax
/// tree and the rest on two; a unit per folder on more.
fn group_folders(folders: Vec<Folder>, jobs: usize) -> Vec<Vec<Folder>> {
    let (parser, others): (Vec<Folder>, Vec<Folder>) = folders.into_iter().partition(|f| f.name == PARSER);
    let groups = match jobs {
        1 => vec![parser, others],
        2 => {
            let (tree, mut rest): (Vec<Folder>, Vec<Folder>) =
                others.into_iter().partition(|f| SYNTAX_TREE.contains(&f.name.as_str()));
            let (parser, walks) = split_walks(parser);
            rest.splice(0..0, walks);
            vec![tree, parser, rest]
        }
        _ => parser.into_iter().chain(others).map(|f| vec![f]).collect(),
    };
    groups.into_iter().filter(|group| !group.is_empty()).collect()
}

/// Takes the files of `TREE_WALKS` out of the parser's folder, as a folder of their own with
/// the same name (what they hold is named after their folder).
fn split_walks(parser: Vec<Folder>) -> (Vec<Folder>, Vec<Folder>) {
    let mut walks = Vec::new();
    let parser = parser
        .into_iter()
        .map(|mut folder| {
            let is_walk = |file: &PathBuf| {
                file.file_name().is_some_and(|n| TREE_WALKS.iter().any(|w| n.to_string_lossy() == *w))
            };
            let (walk_files, files): (Vec<PathBuf>, Vec<PathBuf>) = folder.files.into_iter().partition(is_walk);
            if !walk_files.is_empty() {
                let size: u64 = walk_files.iter().map(|f| source_bytes(f)).sum();
                folder.size -= size.min(folder.size);
                walks.push(Folder { name: folder.name.clone(), files: walk_files, size });
            }
            folder.files = files;
            folder
        })
        .filter(|folder| !folder.files.is_empty())
        .collect();
    (parser, walks)
}

/// The bytes of a source and of its header.
fn source_bytes(source: &Path) -> u64 {
    [source.to_path_buf(), source.with_extension("hpp")]
        .iter()
        .filter_map(|p| fs::metadata(p).ok())
        .map(|m| m.len())
        .sum()
}

fn folder_bytes(dir: &Path) -> u64 {
    let Ok(entries) = fs::read_dir(dir) else { return 0 };
    entries
        .filter_map(Result::ok)
        .map(|e| e.path())
        .filter(|p| p.extension().is_some_and(|e| e == "cpp" || e == "hpp"))
        .filter_map(|p| fs::metadata(p).ok())
        .map(|m| m.len())
        .sum()
}

fn modified(path: &Path) -> Option<SystemTime> {
    fs::metadata(path).and_then(|m| m.modified()).ok()
}

/// An object is current when it is newer than every input the compiler listed for it in the
/// depfile: the unit source, the sources it includes and their headers.
fn is_up_to_date(object: &Path, depfile: &Path) -> bool {
    let Some(built) = modified(object) else { return false };
    let Ok(deps) = fs::read_to_string(depfile) else { return false };
    let Some((_, inputs)) = deps.split_once(':') else { return false };
    inputs
        .split_whitespace()
        .filter(|word| *word != "\\")
        .all(|input| modified(Path::new(input)).is_some_and(|m| m <= built))
}

/// Runs the compiler on every unit, `jobs` at a time: each worker takes the next unit as soon
/// as its previous compiler exits.
fn compile_all(cxx: &str, extra_flags: &[String], include: &Path, pending: Vec<Unit>, jobs: usize) {
    let gcc = !pending.is_empty() && is_gcc(cxx);
    let queue = Mutex::new(pending.into_iter());
    let failed = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for _ in 0..jobs {
            scope.spawn(|| loop {
                let Some(unit) = queue.lock().expect("unit queue").next() else { break };
                if !compile(cxx, gcc, extra_flags, include, &unit) {
                    failed.lock().expect("failure list").push(unit.source.display().to_string());
                }
            });
        }
    });
    let failed = failed.into_inner().expect("failure list");
    if !failed.is_empty() {
        panic!("the C++ compiler failed on: {}", failed.join(", "));
    }
}

/// The optimisation flags of a level. `-finline-functions-called-once` is only given to GCC:
/// clang's -Og is its -O1, and it warns about the flag.
fn level_flags(level: Level, gcc: bool) -> &'static [&'static str] {
    match level {
        Level::Tokens => &["-O1"],
        Level::Parser => &["-Og"],
        Level::Generators if gcc => &["-Og", "-finline-functions-called-once"],
        Level::Generators => &["-Og"],
    }
}

/// Whether `cxx` is GCC, by what its `--version` says.
fn is_gcc(cxx: &str) -> bool {
    Command::new(cxx)
        .arg("--version")
        .output()
        .is_ok_and(|out| String::from_utf8_lossy(&out.stdout).contains("Free Software Foundation"))
}

fn compile(cxx: &str, gcc: bool, extra_flags: &[String], include: &Path, unit: &Unit) -> bool {
    Command::new(cxx)
        .arg("-std=c++20")
        .args(level_flags(unit.level, gcc))
        .args(["-fPIC", "-fvisibility=hidden", "-MMD"])
        .arg("-MF")
        .arg(&unit.depfile)
        .arg("-I")
        .arg(include)
        .args(extra_flags)
        .arg("-c")
        .arg(&unit.source)
        .arg("-o")
        .arg(&unit.object)
        .status()
        .unwrap_or_else(|e| panic!("cannot run the C++ compiler `{cxx}`: {e}"))
        .success()
}

fn archive(out_dir: &Path, objects: &[PathBuf]) {
    let library = out_dir.join("libtarvo_core_cpp.a");
    let _ = fs::remove_file(&library);
    let ar = env::var("AR").unwrap_or_else(|_| "ar".to_string());
    let status = Command::new(&ar)
        .arg("crs")
        .arg(&library)
        .args(objects)
        .status()
        .unwrap_or_else(|e| panic!("cannot run `{ar}`: {e}"));
    assert!(status.success(), "`{ar}` failed to archive the C++ core");
}

fn default_stdlib(cxx: &str) -> String {
    let target = env::var("TARGET").unwrap_or_default();
    if target.contains("apple") || target.contains("freebsd") || cxx.contains("libc++") {
        "c++".to_string()
    } else if target.contains("msvc") {
        String::new()
    } else {
        "stdc++".to_string()
    }
}
