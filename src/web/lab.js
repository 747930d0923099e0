"use strict";
// The lab in the browser. The module (the lab's C++, compiled to WebAssembly) runs every
// command and makes every frame; this script only sends the command lines in and shows what
// comes back: the lab's text, its refusals, and the session's step-through page, which is
// loaded once per session and gains each line's frames as they come (a live page: see
// page.js), so that a line costs the same however long the session has been.
(() => {
  const log = document.getElementById("history");
  const loading = document.getElementById("loading");
  const steps = document.getElementById("steps");
  const pages = document.getElementById("pages");
  const form = document.getElementById("command-line");
  const input = document.getElementById("command");
  const runButton = document.getElementById("run");
  const refusal = document.getElementById("refusal");
  const operations = document.getElementById("operations");
  const pointingText = document.getElementById("pointing");
  const newCount = document.getElementById("new-count");
  const unpaged = document.getElementById("unpaged");
  const pageRefusal = document.getElementById("page-refusal");
  const picture = document.getElementById("picture");
  const runFile = document.getElementById("run-file");
  const fileButtons = ["save-run", "open-run", "save-page"].map((id) => document.getElementById(id));
  const tabs = { console: document.getElementById("tab-console"),
    steps: document.getElementById("tab-steps") };

  let lab = null;    // the module
  // The session: its count and seed as the module gave them, and its lines as the address holds
  // them, each encoded once.
  let state = null;
  let frames = 0;    // the frames of the session's page shown; 0 for none (the picture instead)
  let shownFrame = 1;
  let view = null;   // the window of the session's page once it has loaded

  // The module's bytes, which the page holds as base64.
  function moduleBinary() {
    const text = atob(document.getElementById("module-binary").textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // Calls one of the module's functions that answer in JSON.
  const call = (name, ...args) => JSON.parse(lab.ccall(name, "string",
    args.map((arg) => (typeof arg === "number" ? "number" : "string")), args));

  // --- The history: each line run, and what the lab wrote for it ---------------------------

  // Adds an entry to the history, scrolled into view unless `quietly` (a session being
  // restored, which scrolls once at the end).
  function addToHistory(line, result, quietly = false) {
    const entry = document.createElement("div");
    entry.className = "entry";
    entry.setAttribute("role", "listitem");
    if (line === null) {
      entry.classList.add("opening");
    } else {
      const shown = document.createElement("div");
      shown.className = "line";
      shown.textContent = "lab> " + line;
      entry.append(shown);
    }
    if (result !== "") {
      // One row a line the lab wrote, so that a line wider than the history breaks between
      // its words under its own start, as the lab breaks it at a narrow terminal.
      const text = document.createElement("pre");
      text.className = "result";
      // compare's table keeps each row on one line, its columns under their headings, in a
      // box that scrolls sideways (from the keyboard too) where the history is narrower.
      if (/^compare( |$)/.test(line ?? "")) {
        text.classList.add("table");
        text.tabIndex = 0;
      }
      for (const row of result.split(/(?<=\n)/)) {
        const shown = document.createElement("span");
        shown.textContent = row;
        text.append(shown);
      }
      entry.append(text);
    }
    let block = log.lastElementChild;
    if (block === null || block.childElementCount === entriesPerBlock) {
      block = document.createElement("div");
      block.className = "entries";
      log.append(block);
    }
    block.append(entry);
    if (!quietly) log.scrollTop = log.scrollHeight;
  }
  // The history's entries stand in blocks of 64, which the browser lays out and paints whole
  // or skips whole (lab.css), so that a long history costs a new entry no more than a short one.
  const entriesPerBlock = 64;
  const lastEntry = () => log.lastElementChild.lastElementChild;

  // --- The address: the session and the frame shown ----------------------------------------

  // #n=12&seed=5&do=unify+1+2;find+4&frame=7: the lab's N (when given), the seed, the lines
  // performed (words joined by +, lines by ;, each word URI-encoded) and the frame shown.
  // Opening such an address runs the same lines in a new session seeded the same, which the
  // lab makes the same session.

  function sessionPart() {
    const parts = [];
    if (state.count !== "") parts.push("n=" + encodeURIComponent(state.count));
    parts.push("seed=" + state.seed);
    if (state.lines.length > 0) parts.push("do=" + state.lines.join(";"));
    return parts.join("&");
  }

  function followSession() {
    const address = "#" + sessionPart() + (frames > 0 ? "&frame=" + shownFrame : "");
    if (location.hash === address) return;
    try {
      history.replaceState(null, "", address);
    } catch {
      location.replace(address);
    }
  }

  // What an address asks for: {session, count, seed, lines, frame}, each undefined when not
  // given; `session` is the address without its frame.
  function readAddress(hash) {
    const asked = {};
    const kept = [];
    const decode = (text) => {
      try {
        return decodeURIComponent(text);
      } catch {
        return text;
      }
    };
    for (const part of hash.replace(/^#/, "").split("&")) {
      const [key, value = ""] = part.split("=", 2);
      if (key === "frame" && /^\d+$/.test(value)) {
        asked.frame = Number(value);
        continue;
      }
      if (key === "n") asked.count = decode(value);
      else if (key === "seed" && /^\d+$/.test(value)) asked.seed = Number(value);
      else if (key === "do") {
        asked.lines = value.split(";").map((line) => line.split("+").map(decode).join(" "));
      } else continue;
      kept.push(part);
    }
    asked.session = kept.join("&");
    return asked;
  }

  // Starts the session that `hash` names (a fresh one for an address that names none), runs
  // its lines, each once, and then shows its page once, at the frame it names or the first.
  // The lines come back with ↑.
  function openSession(hash) {
    const asked = readAddress(hash);
    log.replaceChildren();
    forgetPlots();
    pages.replaceChildren();
    view = null;
    frames = 0;
    const seed = asked.seed ?? Math.floor(Date.now() / 1000);  // as the lab seeds itself
    state = { ...call("unionfind_web_start", asked.count ?? "", seed), lines: [] };
    addToHistory(null, state.result, true);
    refusal.textContent = state.refusal ?? "";
    for (const line of asked.lines ?? []) {
      perform(line, true);
      remember(line);
    }
    log.scrollTop = log.scrollHeight;
    updatePage(asked.frame ?? 1);
  }

  // An address typed or pasted: another session starts; another frame of this one is shown.
  window.addEventListener("hashchange", () => {
    const asked = readAddress(location.hash);
    if (asked.session !== sessionPart()) {
      openSession(location.hash);
    } else if (asked.frame !== undefined && asked.frame !== shownFrame && view !== null) {
      view.stepThrough.show(asked.frame);
    }
  });

  // --- The session's step-through page, or the picture past the lab's limits ---------------

  // Brings the session's page up to the session, and shows it at `frame` when the lines since
  // the last update added frames: the page is loaded once per session (again only when the
  // lab starts its page over), and each line's frames are added to it; past the lab's limits
  // the picture shows the forest instead. The steps are busy until the page has caught up.
  function updatePage(frame) {
    steps.setAttribute("aria-busy", "true");
    const made = call("unionfind_web_make_page");
    // The steps' tab first, so that the page lays its new frames out in view.
    if (stepsWanted && (made.frames !== frames || made.frames === 0)) showTab("steps");
    stepsWanted = false;
    if (made.frames === 0) {
      frames = 0;
      showPicture(made.pageRefusal);
    } else if (pages.querySelector("iframe") === null || made.frames < frames) {
      frames = made.frames;
      shownFrame = Math.min(frame, frames);
      showPage(shownFrame);
    } else if (view === null) {
      // Still loading: it catches up when it has loaded.
      pendingFrame = Math.min(pendingFrame ?? frame, frame);
    } else {
      if (made.frames > frames) {
        const added = call("unionfind_web_frames", frames);
        view.stepThrough.addFrames(added.html, made.chapters, added.redraw);
        frames = made.frames;
        shownFrame = Math.min(frame, frames);
        view.stepThrough.show(shownFrame);
      }
      steps.removeAttribute("aria-busy");
    }
    followSession();
  }
  let pendingFrame = null;  // the frame to show when the loading page has loaded

  // The session's page as the module writes it (without its states, which it draws when a
  // frame over them is shown), in a frame of its own that opens at `frame`. Nothing navigates
  // the frame after it has loaded, so that the page adds no entry to the browser's history.
  // It steps by the fragment #frame=K, which inside the frame would name this page: its base
  // is its own document.
  function showPage(frame) {
    unpaged.hidden = true;
    pages.hidden = false;
    view = null;
    pendingFrame = null;
    const html = lab.ccall("unionfind_web_page", "string", [], []);
    const holder = document.createElement("iframe");
    holder.title = "The step-through page of the session";
    holder.livePage = {
      state: (k) => lab.ccall("unionfind_web_state", "string", ["number"], [k]),
      openAt: frame,
      // The page's own stepping, followed in this page's address.
      shown: (number) => {
        if (number === shownFrame) return;
        shownFrame = number;
        followSession();
      },
    };
    holder.srcdoc = html.replace("<head>", '<head>\n<base href="about:srcdoc">');
    holder.addEventListener("load", () => {
      const loaded = holder.contentWindow;
      loaded.document.head.append(document.getElementById("pointing-style").cloneNode(true));
      loaded.document.addEventListener("click", (event) => pickAt(loaded.document, event));
      loaded.document.addEventListener("keydown", stopPointingOnEscape);
      takeDrops(loaded.document);
      view = loaded;
      if (pendingFrame !== null) {
        const caughtUp = pendingFrame;
        pendingFrame = null;
        updatePage(caughtUp);
      } else {
        steps.removeAttribute("aria-busy");
      }
      showPointing();
    }, { once: true });
    pages.replaceChildren(holder);
  }

  // Past the lab's limits for a page: the lab's picture of the forest as it stands, with its
  // reason for keeping no page.
  function showPicture(reason) {
    pages.replaceChildren();
    view = null;
    pages.hidden = true;
    unpaged.hidden = false;
    pageRefusal.textContent = reason;
    const svg = lab.ccall("unionfind_web_picture", "string", [], []);
    const drawn = new DOMParser().parseFromString(svg, "image/svg+xml").documentElement;
    picture.replaceChildren(drawn.nodeName === "svg" ? document.importNode(drawn, true) : "");
    steps.removeAttribute("aria-busy");
    showPointing();
  }
  picture.addEventListener("click", (event) => pickAt(document, event));

  // --- The tabs of a narrow window: the commands, or the steps ------------------------------

  // Whether the next update of the page, once it shows the frames of the lines run, shows the
  // steps' tab: a line has run since the page was last shown.
  let stepsWanted = false;

  // Shows the tab `name` ("console" or "steps"); a wide window shows both parts whichever
  // tab is chosen.
  function showTab(name) {
    document.body.classList.toggle("showing-steps", name === "steps");
    for (const [tabName, tab] of Object.entries(tabs)) {
      tab.setAttribute("aria-selected", String(tabName === name));
      tab.tabIndex = tabName === name ? 0 : -1;
    }
  }
  tabs.console.addEventListener("click", () => showTab("console"));
  tabs.steps.addEventListener("click", () => showTab("steps"));
  for (const tab of Object.values(tabs)) {
    tab.addEventListener("keydown", (event) => {
      if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
      const other = tab === tabs.console ? "steps" : "console";
      showTab(other);
      tabs[other].focus();
      event.preventDefault();
    });
  }

  // --- Running a line ----------------------------------------------------------------------

  // Runs `line` in the session: its result goes to the history (unscrolled when `quietly`); a
  // refusal is shown beside the command line, and nothing changes. Returns the outcome.
  function perform(line, quietly = false) {
    const outcome = call("unionfind_web_run", line);
    if (outcome.refusal !== null) {
      refusal.textContent = outcome.refusal;
      input.setAttribute("aria-invalid", "true");
      return outcome;
    }
    refusal.textContent = "";
    input.removeAttribute("aria-invalid");
    if (line.trim() === "") return outcome;
    addToHistory(line.trim().split(/\s+/).join(" "), outcome.result, quietly);
    if (outcome.plotted) showPlot(outcome.written, quietly);
    state.lines.push(outcome.line.split(" ").map(encodeURIComponent).join("+"));
    // Nodes picked for the next command are picked on the forest as it was.
    dropPicks();
    showPointing();
    return outcome;
  }

  // Runs `line` as if typed: as perform; then the page opens at the line's first frame (or,
  // past the lab's limits for a page, the picture shows the forest), and a file that the line
  // wrote is downloaded. The page is updated in the same turn as the result, so that both are
  // painted together, without waiting a display frame between them.
  function run(line) {
    const outcome = perform(line);
    if (outcome.refusal === null && line.trim() !== "") {
      if (outcome.written !== "") download(outcome.written);
      stepsWanted = true;
      updatePage(frames + 1);  // which then makes the address follow the session
    }
    return outcome;
  }

  // --- compare's plot, under its table -----------------------------------------------------

  // The addresses of the plots shown in the history, given up with the history.
  let plotAddresses = [];

  // Shows the plot that the line just run wrote to `name` under its table in the history, as
  // the module draws it for the history's width, and a link that downloads the file. The plot
  // is an image of its own document, in which nothing runs. Once drawn, the plot's top is
  // scrolled into view, unless `quietly`.
  function showPlot(name, quietly) {
    const style = getComputedStyle(log);
    const width = log.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const svg = lab.ccall("unionfind_web_plot", "string", ["number"],
      [width > 0 ? Math.floor(width) : innerWidth]);
    const address = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
    const fileAddress = URL.createObjectURL(new Blob([lab.FS.readFile(name)],
      { type: "image/svg+xml" }));
    plotAddresses.push(address, fileAddress);
    const figure = document.createElement("figure");
    figure.className = "plot";
    const image = document.createElement("img");
    image.src = address;
    image.alt = "The plot of the comparison above, as " + name + " holds it";
    const caption = document.createElement("figcaption");
    const link = document.createElement("a");
    link.href = fileAddress;
    link.download = name.split("/").pop();
    link.textContent = "Download " + link.download;
    caption.append(link);
    figure.append(image, caption);
    lastEntry().append(figure);
    if (!quietly) {
      image.addEventListener("load", () => figure.scrollIntoView({ block: "start" }), { once: true });
    }
  }

  function forgetPlots() {
    for (const address of plotAddresses) URL.revokeObjectURL(address);
    plotAddresses = [];
  }

  // --- Files: downloaded when a command writes them, opened from disk for load ---------------

  function download(name) {
    const url = URL.createObjectURL(new Blob([lab.FS.readFile(name)]));
    const link = document.createElement("a");
    link.href = url;
    link.download = name.split("/").pop();
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // Hands a file from disk to the session, then loads it as if `load NAME` had been typed.
  async function openFile(file) {
    if (lab === null) return;  // dropped before the lab has started
    const bytes = new Uint8Array(await file.arrayBuffer());
    const at = lab._malloc(Math.max(bytes.length, 1));
    lab.HEAPU8.set(bytes, at);
    const name = lab.ccall("unionfind_web_add_file", "string", ["string", "number", "number"],
      [file.name, at, bytes.length]);
    lab._free(at);
    runAsTyped("load " + name);
  }

  // A file dropped anywhere, on this page or on the session's, is opened.
  function takeDrops(target) {
    const carriesFiles = (event) => event.dataTransfer?.types.includes("Files");
    target.addEventListener("dragover", (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = "copy";
      document.body.classList.add("dropping");
    });
    target.addEventListener("dragleave", (event) => {
      if (event.relatedTarget === null) document.body.classList.remove("dropping");
    });
    target.addEventListener("drop", (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      document.body.classList.remove("dropping");
      if (event.dataTransfer.files.length > 0) openFile(event.dataTransfer.files[0]);
    });
  }
  takeDrops(document);

  document.getElementById("save-run").addEventListener("click", () => runAsTyped("save run.txt"));
  document.getElementById("save-page").addEventListener("click",
    () => runAsTyped("html unionfind-lab-session.html"));
  document.getElementById("open-run").addEventListener("click", () => runFile.click());
  runFile.addEventListener("change", () => {
    if (runFile.files.length > 0) openFile(runFile.files[0]);
    runFile.value = "";
  });

  // --- Pointing: an operation, then its nodes in the picture or the table -------------------

  // The operation chosen (its button), how many nodes it takes, those clicked so far, and the
  // elements marked as clicked.
  let pointing = null;

  // Gives up the nodes clicked so far, and their marks.
  function dropPicks() {
    if (pointing === null) return;
    for (const element of pointing.marked) element.classList.remove("picked");
    pointing.picked = [];
    pointing.marked = [];
  }

  // Where nodes can be clicked: the shown page of the session, or the picture.
  const clickable = () => [picture, ...(view === null ? [] : [view.document.body])];

  function showPointing() {
    for (const shown of clickable()) shown.classList.toggle("pointing", pointing !== null);
    if (pointing === null) {
      pointingText.textContent = "Choose an operation, then click its nodes in the picture or " +
        "the table.";
      return;
    }
    const named = [pointing.operation, ...pointing.picked];
    const next = pointing.wanted === 1 ? "a" : ["a", "b"][pointing.picked.length];
    pointingText.textContent = named.join(" ") + ": click node " + next + " (Esc to stop)";
  }

  function choose(button) {
    const again = pointing !== null && pointing.button === button;
    dropPicks();
    if (pointing !== null) pointing.button.setAttribute("aria-pressed", "false");
    pointing = again ? null : {
      button, operation: button.dataset.operation, wanted: Number(button.dataset.nodes),
      picked: [], marked: [],
    };
    if (pointing !== null) {
      button.setAttribute("aria-pressed", "true");
      showTab("steps");  // where the nodes are to be clicked
    }
    showPointing();
  }

  function stopPointingOnEscape(event) {
    if (event.key !== "Escape" || pointing === null) return;
    choose(pointing.button);
    event.preventDefault();
  }

  // The node drawn or tabled at the event's place in `shown`: its number and its element.
  function nodeAt(shown, event) {
    for (const element of shown.elementsFromPoint(event.clientX, event.clientY)) {
      const drawn = /^node-(\d+)$/.exec(element.id);
      if (drawn) return [Number(drawn[1]), element];
      if (element.matches("td[data-node]")) return [Number(element.dataset.node), element];
    }
    return null;
  }

  function pickAt(shown, event) {
    if (pointing === null) return;
    const found = nodeAt(shown, event);
    if (found === null) return;
    const [node, element] = found;
    pointing.picked.push(node);
    pointing.marked.push(element);
    element.classList.add("picked");
    if (pointing.picked.length < pointing.wanted) {
      showPointing();
      return;
    }
    const line = [pointing.operation, ...pointing.picked].join(" ");
    dropPicks();
    showPointing();
    runAsTyped(line);
  }

  for (const button of operations.querySelectorAll("[data-operation]")) {
    button.addEventListener("click", () => choose(button));
  }
  for (const button of operations.querySelectorAll("[data-line]")) {
    button.addEventListener("click", () => runAsTyped(button.dataset.line));
  }
  document.getElementById("new").addEventListener("click",
    () => runAsTyped("new " + newCount.value.trim()));
  document.addEventListener("keydown", stopPointingOnEscape);

  // --- The command line, and the lines typed for ↑ and ↓ -------------------------------------

  // `recalled` is the line shown, typed.length for the one being written, which `draft` keeps
  // while older ones are shown.
  const typed = [];
  let recalled = 0;
  let draft = "";

  function remember(line) {
    if (typed[typed.length - 1] !== line) typed.push(line);
    recalled = typed.length;
    draft = "";
  }

  // Runs `line` as if it had been typed: it can be brought back with ↑ too.
  function runAsTyped(line) {
    remember(line);
    return run(line);
  }

  function recall(to) {
    if (to < 0 || to > typed.length) return;
    if (recalled === typed.length) draft = input.value;
    recalled = to;
    input.value = to === typed.length ? draft : typed[to];
    input.setSelectionRange(input.value.length, input.value.length);
  }

  // Escape, and Ctrl-C with nothing selected to copy, drop the line, as the lab does at Ctrl-C.
  function dropLine() {
    input.value = "";
    recalled = typed.length;
    draft = "";
    refusal.textContent = "";
    input.removeAttribute("aria-invalid");
  }

  input.addEventListener("keydown", (event) => {
    const plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
    if (event.key === "ArrowUp") recall(recalled - 1);
    else if (event.key === "ArrowDown") recall(recalled + 1);
    else if (event.key === "Escape" ||
      (plainCtrl && event.key.toLowerCase() === "c" && input.selectionStart === input.selectionEnd)) {
      dropLine();
    } else return;
    event.preventDefault();
  });

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const line = input.value;
    if (line.trim() === "") return;
    if (runAsTyped(line).refusal === null) {
      input.value = "";
    } else {
      input.select();
    }
  });

  createLabModule({ wasmBinary: moduleBinary() }).then((module) => {
    lab = module;
    loading.hidden = true;
    openSession(location.hash);
    input.disabled = runButton.disabled = operations.disabled = false;
    for (const button of fileButtons) button.disabled = false;
    showPointing();
    input.focus();
  }, (error) => {
    loading.textContent = "The lab could not start in this browser: " + error;
  });
})();
