"use strict";
// The lab in the browser. The module (the lab's C++, compiled to WebAssembly) runs every
// command and makes every frame; this script only sends the command lines in and shows what
// comes back: the lab's text, its refusals, and the session's step-through page.
(() => {
  const history = document.getElementById("history");
  const loading = document.getElementById("loading");
  const page = document.getElementById("page");

  // The module's bytes, which the page holds as base64.
  function moduleBinary() {
    const text = atob(document.getElementById("module-binary").textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function addToHistory(line, result) {
    const entry = document.createElement("li");
    if (line !== null) {
      const shown = document.createElement("div");
      shown.className = "line";
      shown.textContent = "lab> " + line;
      entry.append(shown);
    } else {
      entry.className = "opening";
    }
    const text = document.createElement("pre");
    text.className = "result";
    text.textContent = result;
    entry.append(text);
    history.append(entry);
    entry.scrollIntoView({ block: "nearest" });
  }

  createLabModule({ wasmBinary: moduleBinary() }).then((lab) => {
    const call = (name, ...args) => JSON.parse(lab.ccall(name, "string",
      args.map((arg) => (typeof arg === "number" ? "number" : "string")), args));
    const started = call("unionfind_web_start", "", Math.floor(Date.now() / 1000));
    loading.hidden = true;
    addToHistory(null, started.result);
    // The page steps through its frames by its address's fragment, #frame=K, which inside the
    // frame would name the lab's page itself: its base is the frame's own document.
    const recorded = lab.ccall("unionfind_web_page", "string", [], []);
    page.srcdoc = recorded.replace("<head>", '<head>\n<base href="about:srcdoc">');
  });
})();
