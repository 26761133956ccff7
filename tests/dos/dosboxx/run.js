// Runs one DOS job in the DOSBox-X of the npm package emulators, headless
// under Node, on an emulated CPU of the given type:
//     node run.js JOB-DIRECTORY PROGRAM-DIRECTORY CPUTYPE SECONDS [KEYS]
// at 20000 cycles, or at DOSBOXX_CYCLES ("fixed 240": an XT, for the XT
// benchmark).
// KEYS, "FILE,MILLISECONDS,KEY...", types the keys (so far ctrl-pause,
// Ctrl-Break) that long after FILE shows on C:.
// The job's files become C: and the programs' files D: (both copied into
// the emulator's own file system), C:\RUN.BAT runs, and when it has written
// DONE.TXT C: is copied back into the job's directory (a file DOS deleted
// is deleted there too). Exits
// 0 then, 1 when the job stood still for SECONDS.
"use strict";
const fs = require("fs");
const path = require("path");
require("emulators/dist/emulators.js");

const [jobDirectory, programDirectory, cputype, seconds, keySpec] = process.argv.slice(2);
const emulators = globalThis.emulators;
emulators.pathPrefix = path.dirname(require.resolve("emulators/dist/emulators.js")) + "/";

// This DOSBox-X build gives the event loop its turn (an Asyncify unwind of
// the whole WebAssembly stack) in syncSleep, once 24 ms have passed since
// Module.last_wakeup. Closing a host file that was written asks DOS for the
// date and time through a nested real-mode int 21h (LocalFile::Close,
// UpdateLocalDateTime, CALLBACK_RunRealInt), and a turn taken in there does
// not come back: "RuntimeError: null function or function signature
// mismatch" in DOS_CloseFile. It meets a program whose redirected output
// DOS closes at its end about once in three runs. So last_wakeup, read only
// to decide on that turn, looks fresh while LocalFile::Close is on the
// stack: the turn comes a moment later, after the close. The setter on
// Object.prototype catches the module's first assignment, at its start.
const symbols = fs.readFileSync(emulators.pathPrefix + "wdosbox-x.js.symbols", "latin1");
const closeSymbol = /^(\d+):LocalFile::Close\(\)$/m.exec(symbols);
if (!closeSymbol) throw new Error("wdosbox-x.js.symbols names no LocalFile::Close()");
const closeFrame = "wasm-function[" + closeSymbol[1] + "]";
function closingAHostFile() {
    const limit = Error.stackTraceLimit;
    Error.stackTraceLimit = 16;  // the close is 8 frames below this one
    const stack = new Error().stack;
    Error.stackTraceLimit = limit;
    return stack.includes(closeFrame);
}
Object.defineProperty(Object.prototype, "last_wakeup", {
    configurable: true,
    set(first) {
        let lastWakeup = first;
        Object.defineProperty(this, "last_wakeup", {
            get() {
                const now = Date.now();
                return now - lastWakeup >= 24 && closingAHostFile() ? now : lastWakeup;
            },
            set(value) { lastWakeup = value; },
        });
        delete Object.prototype.last_wakeup;
    },
});

// The emulator's key codes (GLFW's): the keys a job may type, each as the
// keys held down together.
const KEYS = { "ctrl-pause": [341, 284] };

async function pressKeys(ci, codes) {
    for (const code of codes) {
        ci.sendKeyEvent(code, true);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    for (const code of [...codes].reverse()) {
        ci.sendKeyEvent(code, false);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

// The directories below root that hold no file, as DOS paths.
function emptyDirectoriesBelow(root, prefix) {
    const found = [];
    const entries = fs.readdirSync(root, { withFileTypes: true });
    if (entries.length === 0 && prefix) found.push(prefix);
    for (const entry of entries) {
        if (entry.isDirectory()) found.push(...emptyDirectoriesBelow(path.join(root, entry.name), prefix + entry.name + "\\"));
    }
    return found;
}

function filesBelow(root, prefix) {
    const files = [];
    for (const entry of fs.readdirSync(root, { withFileTypes: true })) {
        const full = path.join(root, entry.name);
        if (entry.isDirectory()) files.push(...filesBelow(full, prefix + entry.name + "/"));
        // A copy with an ArrayBuffer of its own: a small Buffer is a view into
        // Node's shared pool, and the package takes the whole ArrayBuffer.
        else files.push({ path: prefix + entry.name, contents: new Uint8Array(fs.readFileSync(full)) });
    }
    return files;
}

function namesIn(tree, prefix, names) {
    for (const node of tree.nodes || []) {
        if (node.nodes) namesIn(node, prefix + node.name + "/", names);
        else names.push(prefix + node.name);
    }
    return names;
}

// The directories of the tree, each as "C/NAME/".
function directoriesIn(tree, prefix, names) {
    for (const node of tree.nodes || []) {
        if (!node.nodes) continue;
        names.push(prefix + node.name + "/");
        directoriesIn(node, prefix + node.name + "/", names);
    }
    return names;
}

// The host directories below root, the deepest first, each as "C/NAME/".
function hostDirectoriesBelow(root, prefix) {
    const found = [];
    for (const entry of fs.readdirSync(root, { withFileTypes: true })) {
        if (!entry.isDirectory()) continue;
        found.push(...hostDirectoriesBelow(path.join(root, entry.name), prefix + entry.name + "/"));
        found.push(prefix + entry.name + "/");
    }
    return found;
}

const config = [
    "[sdl]", "output=surface", "[dosbox]", "machine=svga_s3", "memsize=16",
    "[cpu]", "core=normal", "cputype=" + cputype, "cycles=" + (process.env.DOSBOXX_CYCLES || "fixed 20000"),
    // No sound: Node has no audio output for the emulator's mixer.
    "[mixer]", "nosound=true", "[sblaster]", "sbtype=none", "[gus]", "gus=false",
    "[speaker]", "pcspeaker=false", "tandy=off", "[midi]", "mpu401=none", "mididevice=none",
    "[autoexec]", "mount c C", "mount d D", "c:", "call RUN.BAT", ""].join("\n");

(async () => {
    const files = [...filesBelow(jobDirectory, "C/"), ...filesBelow(programDirectory, "D/")];
    // The package takes files only: an empty directory gets a file of its
    // own, which RUN.BAT deletes before anything else.
    const empty = emptyDirectoriesBelow(jobDirectory, "");
    const placeholder = "KEEPDIR.$$$";
    for (const directory of empty) {
        files.push({ path: "C/" + directory.replace(/\\/g, "/") + placeholder, contents: new Uint8Array(0) });
    }
    const batch = files.find((file) => file.path === "C/RUN.BAT");
    if (batch && empty.length > 0) {
        const lines = Buffer.from(batch.contents).toString("latin1").split("\r\n");
        lines.splice(1, 0, ...empty.map((directory) => "del C:\\" + directory + placeholder));
        batch.contents = new Uint8Array(Buffer.from(lines.join("\r\n"), "latin1"));
    }
    const ci = await emulators.dosboxXNode([{ dosboxConf: config, jsdosConf: { version: "8.4.2" } }, ...files]);
    const deadline = Date.now() + Number(seconds) * 1000;
    let done = false;
    let keys = keySpec ? keySpec.split(",") : null;  // FILE,MILLISECONDS,KEY...
    while (!done && Date.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, keys ? 20 : 250));
        const names = namesIn(await ci.fsTree(), "", []);
        if (keys && names.includes("C/" + keys[0])) {
            await new Promise((resolve) => setTimeout(resolve, Number(keys[1])));
            for (const key of keys.slice(2)) await pressKeys(ci, KEYS[key]);
            keys = null;
        }
        done = names.includes("C/DONE.TXT");
    }
    // C: as the job left it: what DOS deleted goes here too.
    const left = namesIn(await ci.fsTree(), "", []).filter((name) => name.startsWith("C/"));
    for (const file of filesBelow(jobDirectory, "C/")) {
        if (!left.includes(file.path)) fs.rmSync(path.join(jobDirectory, file.path.slice(2)));
    }
    for (const name of left) {
        const local = path.join(jobDirectory, name.slice(2));
        fs.mkdirSync(path.dirname(local), { recursive: true });
        fs.writeFileSync(local, await ci.fsReadFile(name));
    }
    // And the directories DOS removed (an empty one that stands is DOS's too).
    const directories = directoriesIn(await ci.fsTree(), "", []);
    for (const directory of hostDirectoriesBelow(jobDirectory, "C/")) {
        if (!directories.includes(directory)) fs.rmdirSync(path.join(jobDirectory, directory.slice(2)));
    }
    process.exit(done ? 0 : 1);
})().catch((error) => {
    process.stderr.write(String(error).slice(0, 500) + "\n");
    process.exit(2);
});
