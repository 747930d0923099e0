// Steps through the step-through pages in headless Chromium and Firefox.
//
//   node page.test.mjs VIEW_PAGE SESSION_PAGE RUN_200_PAGE SESSION_100_PAGE RANDOM_40_PAGE
//       RANDOM_200_PAGE RANDOM_2000_PAGE COMPARE_PAGE SCREENSHOT_DIR
//       VIEW_PAGE: the dialogue guide's example run; SESSION_PAGE: the session of
//       tools/check-page; RUN_200_PAGE: a run of 200 nodes and 20 questions; SESSION_100_PAGE:
//       100 commands on 100 nodes; RANDOM_40_PAGE, RANDOM_200_PAGE and RANDOM_2000_PAGE:
//       random, a unify, a find and compress all on 40, 200 and 2,000 nodes; COMPARE_PAGE: the
//       lab's page of a session with two compare commands. Opens them from
//       disk and checks, failing on any console error, page error or request for anything but
//       the page:
//       - stepping with the buttons, the keys, the slider, the fragment and Play, the shown
//         frame, its marks and the fragment after each step, focus when a button disables itself;
//       - the narration of unify, tie, compress and compress all frames, where each frame is,
//         the old parents struck through in the table and drawn in the picture;
//       - the code lines beside each step against include/unionfind/union_find.hpp;
//       - the live region, the picture's role and label, aria-current on the current cell;
//       - contrast of every mark, from the computed styles, in the light and the dark theme,
//         and that the marks differ by more than colour;
//       - table and picture both in view at 1280×800 for the 200-node run, the current cell
//         kept in view; no sideways scroll at 390 px;
//       - at 1280×800 and 390×844, for the 12-node run and the 40-, 200- and 2,000-node
//         sessions, every frame's focus in the picture's box, the marked nodes' labels at least
//         12 px on screen, the panels in their places through each command, the table within
//         its box, and old parents above the new ones;
//       - zooming and panning the picture with the buttons, the keys, the wheel and a drag;
//         the picture's caption wrapped within its box at any zoom, at 1280×800 and 390×844;
//         on a touch screen (Chromium's), targets of 24 px or more;
//       - that the trees a step leaves alone keep their places, and that the rest move in an
//         animation, none under prefers-reduced-motion;
//       - the handout: every frame of the chosen range in print, in a PDF of one page each;
//       - predict mode: questions, answers by click and by keyboard, and the score;
//       - compare's table at 1280×800 and 390×844: a line of the page a line of the table, its
//         spaces kept, sideways scrolling within its own box;
//       - that the browser takes every rule and declaration of src/page/page.css.
//       Saves screenshots in SCREENSHOT_DIR.
//   node page.test.mjs --measure PAGE...
//       prints how long each page takes to open and to step, for the step-through guide's figures.
//
// The browsers are the system's: Chromium ($CHROMIUM, or the first of chromium,
// chromium-browser and google-chrome on PATH), and Firefox ($FIREFOX, or firefox-esr or
// firefox on PATH) when there is one; under CI both must be there. Nothing here downloads a
// browser.

import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { inflateSync } from "node:zlib";
import puppeteer from "puppeteer-core";

import { browsers, expect, fail, pictureReading, recordFaults, runChecks, sayHowChecksWent,
  viewports, withBrowser } from "./browsers.mjs";

const header = readFileSync(new URL("../../include/unionfind/union_find.hpp", import.meta.url),
  "utf8").split("\n");

// Launches the browser; `dark` asks for the dark theme and reduced motion. Chromium takes
// them page by page over its protocol, Firefox at launch, from its preferences.
async function launch({ name, path }, userDataDir, dark = false) {
  const defaultViewport = { width: 1280, height: 800 };
  if (name === "firefox") {
    const extraPrefsFirefox = dark ? { "ui.systemUsesDarkTheme": 1, "ui.prefersReducedMotion": 1,
      "layout.css.prefers-color-scheme.content-override": 0 } : { "ui.prefersReducedMotion": 0,
      "layout.css.prefers-color-scheme.content-override": 1 };
    return puppeteer.launch({ browser: "firefox", executablePath: path, headless: true,
      args: ["--headless"], defaultViewport, extraPrefsFirefox });
  }
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${userDataDir}`,
    "--window-size=1280,800"];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: path, headless: false, args, defaultViewport });
}

const expectTrue = (what, value) => expect(what, Boolean(value), true);

// Opens `file` (with `fragment`) in a new tab that records every fault: a console error, an
// uncaught error, a failed load, or a request for anything but the file itself.
async function open(browser, file, fragment = "", viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.dark = browser.dark;
  if (browser.dark && browser.browserName === "chromium") {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" },
      { name: "prefers-reduced-motion", value: "reduce" }]);
  }
  const url = pathToFileURL(resolve(file)).href;
  recordFaults(page, url);
  await page.goto(url + fragment, { waitUntil: "load" });
  return page;
}

function close(page, name) {
  expect(`${name}: faults`, page.faults, []);
  return page.close();
}

// What the page shows now, and what the shown frame says it should mark.
function shownState(page) {
  return page.evaluate(() => {
    const numbers = (list) => (list ? list.split(" ").map(Number) : []).sort((a, b) => a - b);
    const cells = (kind) => [...document.querySelectorAll(`#table td.${kind}`)]
      .map((cell) => Number(cell.dataset.node)).sort((a, b) => a - b);
    const nodes = (kind) => [...document.querySelectorAll(`#picture [id^="node-"].${kind}`)]
      .map((node) => Number(node.id.slice(5))).sort((a, b) => a - b);
    const rings = [...document.querySelectorAll("#picture .current-ring")].map((ring) =>
      [...document.querySelectorAll('#picture [id^="node-"]')].find((node) =>
        node.getAttribute("cx") === ring.getAttribute("cx") &&
        node.getAttribute("cy") === ring.getAttribute("cy")).id.slice(5)).map(Number);
    const links = (kind) => [...document.querySelectorAll(`#picture [id^="link-"].${kind}`)]
      .map((link) => Number(link.id.slice(5))).sort((a, b) => a - b);
    // A root has no link: of the entries marked, those whose link is drawn.
    const linked = (list) => numbers(list).filter((k) => document.getElementById(`link-${k}`));
    // The old links shown: drawn, and not hidden by the page's style.
    const oldLinks = () => [...document.querySelectorAll('#picture [id^="old-link-"]')]
      .filter((old) => getComputedStyle(old).display !== "none")
      .map((old) => Number(old.id.slice(9))).sort((a, b) => a - b);
    const visible = [...document.querySelectorAll("[data-frame]")].filter((frame) => !frame.hidden);
    const frame = visible[0];
    const k = Number(frame.dataset.frame);
    const frames = document.querySelectorAll("[data-frame]").length;
    return {
      visible: visible.map((shown) => Number(shown.dataset.frame)),
      hash: location.hash,
      slider: Number(document.getElementById("slider").value),
      position: document.getElementById("position").textContent,
      where: frame.querySelector(".where").textContent,
      operation: frame.querySelector(".operation").textContent,
      phase: frame.querySelector(".phase")?.textContent ?? "",
      step: frame.querySelector(".step").textContent,
      why: frame.querySelector(".why")?.textContent ?? "",
      announced: document.getElementById("announce").textContent,
      picture: [document.querySelector("#picture svg").getAttribute("role"),
        document.querySelector("#picture svg title").textContent,
        document.querySelector("#picture svg").getAttribute("aria-label")],
      marks: {
        changedCells: cells("changed"), changedNodes: nodes("changed"),
        changedLinks: links("changed"),
        currentCells: cells("current"), currentNodes: rings,
        walkCells: cells("walk"), walkNodes: nodes("walk"), walkLinks: links("walk"),
        askedCells: cells("asked"), askedNodes: nodes("asked"),
        linkedCells: cells("new-link"), linkedLinks: links("new-link"), oldLinks: oldLinks(),
      },
      wanted: {
        changedCells: numbers(frame.dataset.changed), changedNodes: numbers(frame.dataset.changed),
        changedLinks: linked(frame.dataset.changed),
        currentCells: numbers(frame.dataset.current), currentNodes: numbers(frame.dataset.current),
        walkCells: numbers(frame.dataset.walked), walkNodes: numbers(frame.dataset.walked),
        walkLinks: linked(frame.dataset.walked),
        askedCells: numbers(frame.dataset.asked), askedNodes: numbers(frame.dataset.asked),
        linkedCells: numbers(frame.dataset.linked), linkedLinks: numbers(frame.dataset.linked),
        oldLinks: numbers(frame.dataset.oldLinks),
      },
      // A button that cannot step says so with aria-disabled, so that it keeps the focus.
      disabled: ["first", "previous", "next", "last"]
        .filter((id) => document.getElementById(id).getAttribute("aria-disabled") === "true"),
      wantedDisabled: [...(k === 1 ? ["first", "previous"] : []),
        ...(k === frames ? ["next", "last"] : [])],
    };
  });
}

// Checks that frame k alone is shown, with its marks, the slider, the fragment and the live
// region's text.
async function expectFrame(page, name, k) {
  const state = await shownState(page);
  expect(`${name}: shown frames`, state.visible, [k]);
  expect(`${name}: fragment`, state.hash, `#frame=${k}`);
  expect(`${name}: slider`, state.slider, k);
  expect(`${name}: marks of frame ${k}`, state.marks, state.wanted);
  expect(`${name}: the buttons disabled at frame ${k}`, state.disabled, state.wantedDisabled);
  expect(`${name}: frame ${k} announced`, state.announced,
    [state.where, state.phase, state.step].filter(Boolean).join(". "));
  const [role, title, label] = state.picture;
  expect(`${name}: frame ${k}'s picture`, [role, title.startsWith(`${state.where}: ${state.step}. `),
    label], ["img", true, title]);
  return state;
}

async function goTo(page, k) {
  await page.evaluate((frame) => { location.hash = `#frame=${frame}`; }, k);
  await page.waitForFunction((frame) => !document.querySelector(`[data-frame="${frame}"]`).hidden,
    {}, k);
}

// The rules of the page's style sheet as written: each selector (an @media rule's with the
// rule's condition before it) with its properties.
function rulesOfStyleSheet() {
  const text = readFileSync(new URL("../../src/page/page.css", import.meta.url), "utf8")
    .replace(/\/\*[\s\S]*?\*\//g, "");
  const rules = [];
  const pattern = /\s*(?:(@media[^{]+)\{|([^{}]+)\{([^}]*)\}|\})/g;
  let media = "";
  for (const [, condition, selector, body] of text.matchAll(pattern)) {
    if (condition) {
      media = condition.trim().replace(/\s+/g, " ") + " ";
    } else if (selector === undefined) {
      media = "";
    } else {
      rules.push({
        selector: media + selector.trim().replace(/\s+/g, " "),
        properties: body.split(";").map((declaration) => declaration.split(":")[0].trim())
          .filter((property) => property !== ""),
      });
    }
  }
  return rules;
}

// A browser drops a rule or a declaration that it cannot parse: each of page.css must be there.
async function testStyleSheet(page, name) {
  const written = rulesOfStyleSheet();
  const taken = await page.evaluate((rules) => {
    const sheet = [...document.styleSheets].find((found) => found.ownerNode?.tagName === "STYLE");
    const flat = [];
    for (const rule of sheet.cssRules) {
      if (rule.media) {
        for (const inner of rule.cssRules) flat.push([`@media ${rule.media.mediaText} `, inner]);
      } else {
        flat.push(["", rule]);
      }
    }
    return flat.map(([media, rule], i) => ({
      selector: media + rule.selectorText,
      properties: (rules[i]?.properties ?? []).filter((property) =>
        rule.style.getPropertyValue(property) !== ""),
    }));
  }, written);
  expect(`${name}: the rules of page.css`, taken.length, written.length);
  const normal = (rule) => ({ ...rule, selector: rule.selector.replace(/\s+/g, " ")
    .replace(/: /g, ":").replace(/\( /g, "(").toLowerCase() });
  written.forEach((rule, i) => expect(`${name}: page.css, rule ${i + 1}`, normal(taken[i] ?? {}),
    normal(rule)));
}

const frameCount = (page) => page.evaluate(() => document.querySelectorAll("[data-frame]").length);
const button = (page, name) => page.$(`::-p-aria([name="${name}"][role="button"])`);

async function testStepping(browser, browserName, file) {
  const name = `${browserName}: view page`;
  const page = await open(browser, file);
  const frames = await frameCount(page);
  await testStyleSheet(page, name);
  await expectFrame(page, name, 1);
  for (const label of ["First", "Previous", "Next", "Last", "Play"]) {
    expect(`${name}: a button named ${label}`, (await button(page, label)) !== null, true);
  }
  await (await button(page, "Next")).click();
  await expectFrame(page, name, 2);
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  const third = await expectFrame(page, name, 4);
  expect(`${name}: where frame 4 is`, third.position, `Frame 4 of ${frames} · question 1 of 4`);
  expect(`${name}: frame 4's heading`, third.where, "question 1 of 4: find(1)");
  await page.keyboard.press("ArrowLeft");
  await expectFrame(page, name, 3);
  await page.keyboard.press("End");
  const last = await expectFrame(page, name, frames);
  expect(`${name}: the last frame's step`, /^find\(\d+\) = \d+ \(\d+ steps?\)$/.test(last.step), true);
  await page.keyboard.press("ArrowRight");  // stays at the last frame
  await expectFrame(page, name, frames);
  await page.keyboard.press("Home");
  await expectFrame(page, name, 1);
  await (await button(page, "Last")).click();
  await expectFrame(page, name, frames);
  await (await button(page, "First")).click();
  await expectFrame(page, name, 1);
  await page.keyboard.press("ArrowLeft");  // stays at the first frame
  await expectFrame(page, name, 1);
  await (await button(page, "Next")).click();
  await (await button(page, "Previous")).click();
  await expectFrame(page, name, 1);

  // The slider, and the fragment both ways.
  await page.$eval("#slider", (slider) => {
    slider.value = "3";
    slider.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await expectFrame(page, name, 3);
  await goTo(page, 5);
  await expectFrame(page, name, 5);

  // A button that the step disables keeps the focus, and from the keyboard it does nothing.
  await page.focus("#last");
  await page.keyboard.press("Enter");
  await expectFrame(page, name, frames);
  const focus = () => page.evaluate(() => [document.activeElement.id,
    document.activeElement.getAttribute("aria-disabled")]);
  expect(`${name}: focus after Enter on Last`, await focus(), ["last", "true"]);
  await page.keyboard.press("Enter");
  await expectFrame(page, name, frames);
  await page.focus("#first");
  await page.keyboard.press("Enter");
  expect(`${name}: focus after Enter on First`, await focus(), ["first", "true"]);
  await page.focus("#next");
  await page.keyboard.press("Enter");
  await expectFrame(page, name, 2);
  await goTo(page, frames - 1);
  await page.focus("#next");
  await page.keyboard.press("Enter");
  expect(`${name}: focus after Enter on Next at the end`, await focus(), ["next", "true"]);
  await close(page, name);

  const linked = await open(browser, file, "#frame=4");
  const opened = await expectFrame(linked, `${name} opened at #frame=4`, 4);
  expect(`${name}: frame 4 opened from its fragment`, opened.step, third.step);
  await close(linked, `${name} opened at #frame=4`);

  // Play runs to the end and stops there; space pauses and plays.
  const playing = await open(browser, file);
  await playing.select("#speed", "100");
  await (await button(playing, "Play")).click();
  expect(`${name}: Play turns into Pause`, (await button(playing, "Pause")) !== null, true);
  await playing.waitForFunction((n) => !document.querySelector(`[data-frame="${n}"]`).hidden,
    { timeout: 20000 }, frames);
  await playing.waitForFunction(() => document.getElementById("play").textContent === "Play");
  await expectFrame(playing, `${name} played`, frames);
  await (await button(playing, "First")).click();
  await playing.evaluate(() => document.activeElement.blur());  // space on First would click it
  await playing.keyboard.press(" ");
  await playing.waitForFunction(() => !document.querySelector('[data-frame="3"]').hidden);
  await playing.keyboard.press(" ");
  const paused = (await shownState(playing)).visible[0];
  await new Promise((done) => setTimeout(done, 400));
  await expectFrame(playing, `${name} paused by space`, paused);

  // Play at the last frame starts again from the first.
  await playing.select("#speed", "2000");
  await (await button(playing, "Last")).click();
  await (await button(playing, "Play")).click();
  await expectFrame(playing, `${name} played from the last frame`, 1);
  await (await button(playing, "Pause")).click();

  // Space on a focused button is that button's click alone: Play is not clicked too.
  await playing.select("#speed", "100");
  await playing.$eval("#play", (play) => {
    window.playClicks = 0;
    play.addEventListener("click", () => { window.playClicks += 1; });
  });
  // Under load the play from the last frame may have stepped on before its pause: step from
  // where the page stands.
  const beforeSpace = (await shownState(playing)).visible[0];
  await playing.focus("#next");
  await playing.keyboard.press(" ");
  await new Promise((done) => setTimeout(done, 400));
  await expectFrame(playing, `${name} after space on Next`, beforeSpace + 1);
  expect(`${name}: Play clicked by space on Next`, await playing.evaluate(() => window.playClicks), 0);
  await close(playing, `${name} played`);
}

// The session of tools/check-page, frame by frame as SessionPage makes them.
const sessionFrames = [
  { k: 4, position: "Frame 4 of 34 · command 1 of 10", where: "command 1 of 10: unify 0 1",
    phase: "compare sizes", changed: [],
    step: /^size\[0\] = 1 and size\[1\] = 1: equal sizes, so b's root goes under a's, root 1 under root 0$/,
    why: /^On a tie either way keeps the trees shallow/, shot: "tie" },
  { k: 5, phase: "link", changed: [], linked: [1], was: ["1"],
    step: /^root 1 \(size 1\) goes under root 0 \(size 1\): parents\[1\] = 0, size 2; 5 groups$/ },
  { k: 16, phase: "find a: find(4)", changed: [], step: /^find\(4\) = 3 \(1 step\)$/ },
  { k: 19, phase: "compare sizes", changed: [],
    step: /^size\[3\] = 2 and size\[0\] = 3: 2 < 3, so the smaller tree goes under the larger, root 3 under root 0$/,
    why: /^Union by size: .* log2 N$/ },
  { k: 20, position: "Frame 20 of 34 · command 4 of 10", phase: "link", changed: [], linked: [3],
    was: ["3"],
    step: /^root 3 \(size 2\) goes under root 0 \(size 3\): parents\[3\] = 0, size 5; 2 groups$/,
    shot: "unify" },
  { k: 23, where: "command 5 of 10: find 4", changed: [], step: /^find\(4\) = 0 \(2 steps\)$/,
    shot: "find" },
  // The one entry that compress 4 repoints: its frame ends the command.
  { k: 27, phase: "repoint the path", changed: [4], was: ["3"], step: /^parents\[4\]: 3 → 0$/,
    why: /^4 now points straight at its root/, oldLinks: 1, shot: "compress" },
  { k: 28, phase: "find a: find(5)", changed: [], step: /^find\(5\) = 5 \(0 steps\)$/ },
  { k: 31, phase: "compare roots", changed: [], step: /^not connected \(roots 5 and 0\)$/ },
  { k: 32, where: "command 8 of 10: size 0", changed: [], step: /^size 5$/ },
  { k: 33, where: "command 9 of 10: random", changed: [0, 1, 2, 3, 4],
    step: /^linked at random · 5 entries changed: parents\[0\]: 0 → 1, /,
    why: /^Each node but the last gets a random parent/ },
  { k: 34, where: "command 10 of 10: compress all", step: /^\d+ entr(y|ies) changed: parents\[\d+\]: \d+ → \d+/,
    why: /^Every node now points straight at its root/, shot: "compress-all" },
];

async function testNarration(browser, browserName, file) {
  const name = `${browserName}: session page`;
  const page = await open(browser, file);
  expect(`${name}: frames`, await frameCount(page), 34);
  const facts = await page.evaluate(() => ({
    title: document.title,
    scripts: document.scripts.length,
    heading: document.querySelector("h1").textContent,
  }));
  expect(`${name}: the title as text`, facts.title,
    "unionfind session <script>alert(1)</script> & more");
  expect(`${name}: the heading as text`, facts.heading, facts.title);
  expect(`${name}: only the page's own script`, facts.scripts, 1);
  for (const anchor of sessionFrames) {
    const what = `${name}: frame ${anchor.k}`;
    await goTo(page, anchor.k);
    const state = await expectFrame(page, name, anchor.k);
    if (anchor.position) expect(`${what}'s position`, state.position, anchor.position);
    if (anchor.where) expect(`${what}'s heading`, state.where, anchor.where);
    if (anchor.phase) expect(`${what}'s phase`, state.phase, anchor.phase);
    if (anchor.changed) expect(`${what}'s changed cells`, state.marks.changedCells, anchor.changed);
    expect(`${what}'s new link`, state.marks.linkedCells, anchor.linked ?? []);
    expectTrue(`${what}'s step ${state.step}`, anchor.step.test(state.step));
    if (anchor.why) expectTrue(`${what}'s reason ${state.why}`, anchor.why.test(state.why));
    const shown = await page.evaluate(() => ({
      struck: [...document.querySelectorAll("#table td.changed del, #table td.new-link del")]
        .map((old) => old.textContent),
      told: [...document.querySelectorAll("#table td.changed .visually-hidden, " +
        "#table td.new-link .visually-hidden")]
        .map((text) => text.textContent).filter((text) => text.includes("was") ||
          text.includes("changed")),
      // The old links in view: the picture's that the frame shows, and the page's own.
      oldLinks: [...document.querySelectorAll("#picture .old-link")]
        .filter((old) => getComputedStyle(old).display !== "none").length,
      changedCount: document.querySelectorAll("#table td.changed").length,
    }));
    if (anchor.was) {
      expect(`${what}: the old parents struck through`, shown.struck, anchor.was);
      expect(`${what}: the old parents told`, shown.told,
        anchor.was.map((old) => ` (${anchor.linked ? "new link" : "changed"}, was ${old})`));
    }
    if (anchor.oldLinks !== undefined) {
      expect(`${what}: old links drawn`, shown.oldLinks, anchor.oldLinks);
    }
    if (anchor.k === 34) {
      expect(`${what}: an old parent for each changed entry`, shown.struck.length,
        shown.changedCount);
      expectTrue(`${what}: the count of entries`, state.step.startsWith(`${shown.changedCount} `));
    }
  }
  // Every frame, stepped to with the key, marks what it says.
  await page.keyboard.press("Home");
  for (let k = 1; k <= 34; ++k) {
    await expectFrame(page, `${name} stepped`, k);
    await page.keyboard.press("ArrowRight");
  }
  await close(page, name);
}

// The code beside each step: the listings and the shown lines are the header's own, and the
// marked line is the frame's.
async function testCode(browser, browserName, file) {
  const name = `${browserName}: code of ${file}`;
  const page = await open(browser, file);
  const listed = await page.evaluate(() => [...document.querySelectorAll("#listings .line")]
    .map((line) => [Number(line.dataset.line), line.textContent]));
  expectTrue(`${name}: listings`, listed.length > 0);
  for (const [number, text] of listed) {
    expect(`${name}: listed line ${number}`, text, header[number - 1]);
  }
  const frames = await frameCount(page);
  for (let k = 1; k <= frames; ++k) {
    await goTo(page, k);
    const shown = await page.evaluate(() => {
      const frame = document.querySelector("#frames > section:not([hidden])");
      const current = document.querySelector("#code .line.current");
      return {
        wanted: frame.dataset.code ?? "",
        caller: frame.dataset.caller ?? "",
        current: current ? `${current.dataset.line}` : "",
        currentText: current?.textContent ?? "",
        ariaCurrent: current?.getAttribute("aria-current") ?? "",
        lines: [...document.querySelectorAll("#code .line")]
          .map((line) => [Number(line.dataset.line), line.textContent]),
        values: document.querySelector("#code .values")?.textContent ?? "",
        frameValues: frame.querySelector(".values")?.textContent ?? "",
        callerText: document.querySelector("#code .caller code")?.textContent ?? "",
      };
    });
    const [, line] = shown.wanted.split(" ");
    expect(`${name}, frame ${k}: the marked line`, shown.current, line ?? "");
    if (!line) continue;
    expect(`${name}, frame ${k}: the marked line's text`, shown.currentText,
      header[Number(line) - 1]);
    expect(`${name}, frame ${k}: aria-current`, shown.ariaCurrent, "true");
    for (const [number, text] of shown.lines) {
      expect(`${name}, frame ${k}: line ${number}`, text, header[number - 1]);
    }
    expect(`${name}, frame ${k}: the values`, shown.values.trim(), `↳ ${shown.frameValues}`);
    if (shown.caller) {
      expect(`${name}, frame ${k}: the calling line`, shown.callerText,
        header[Number(shown.caller.split(" ")[1]) - 1].trim());
    }
  }
  await close(page, name);
}

// The contrast of every mark, from the computed styles of the shown frame's elements.
function measureContrast(page) {
  return page.evaluate(() => {
    const probe = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
    // A colour as [r, g, b] in 0..255, whatever notation the browser computes it in.
    const rgb = (colour) => {
      probe.fillStyle = "#000";
      probe.fillStyle = colour;
      probe.fillRect(0, 0, 1, 1);
      const data = probe.getImageData(0, 0, 1, 1).data;
      probe.clearRect(0, 0, 1, 1);
      return [data[0], data[1], data[2]];
    };
    const rgbaAlpha = (colour) => {
      const alpha = /^rgba\([^)]*,\s*([\d.]+)\)$/.exec(colour);
      return alpha ? Number(alpha[1]) : 1;
    };
    const luminance = (colour) => {
      const [r, g, b] = rgb(colour).map((c) => {
        const s = c / 255;
        return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const ratio = (a, b) => {
      const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
      return (x + 0.05) / (y + 0.05);
    };
    const colours = (text) => text.match(/rgba?\([^)]*\)|#[0-9a-f]{3,8}\b|oklch\([^)]*\)|lab\([^)]*\)/gi) ?? [];
    const results = [];
    const check = (what, a, b, least) => results.push({ what, ratio: ratio(a, b), least });
    // The background an element shows: its own, or the first one behind it.
    const backgroundOf = (element) => {
      let under = element;
      while (rgbaAlpha(getComputedStyle(under).backgroundColor) === 0 && under.parentElement) {
        under = under.parentElement;
      }
      return getComputedStyle(under).backgroundColor;
    };
    // Table cells: the text against every colour of the background, the marks' shapes too.
    for (const cell of document.querySelectorAll("#table td[class]")) {
      const style = getComputedStyle(cell);
      // The walk's stripes lie under the text; the changed entry's bar lies below it.
      const backgrounds = [backgroundOf(cell),
        ...(style.backgroundImage.startsWith("repeating") ? colours(style.backgroundImage) : [])];
      for (const background of backgrounds) {
        check(`text of a ${cell.className} cell`, style.color, background, 4.5);
        const old = cell.querySelector("del");
        if (old) check("an old parent", getComputedStyle(old).color, background, 4.5);
      }
      if (cell.classList.contains("asked")) {
        check("the asked cell's outline", style.outlineColor, backgroundOf(cell), 3);
      }
      if (cell.classList.contains("current")) {
        check("the current cell's ring", colours(style.boxShadow)[0], backgroundOf(cell), 3);
      }
      if (cell.classList.contains("changed")) {
        check("the changed cell's bar", colours(style.backgroundImage)[0], backgroundOf(cell), 3);
      }
    }
    // The picture: each marked shape against the background, and each number in its node.
    const svg = document.querySelector("#picture svg");
    const background = getComputedStyle(svg.querySelector(":scope > rect")).fill;
    for (const element of svg.querySelectorAll(
      ".walk, .asked, .changed, .new-link, .current-ring, path.old-link, .old-link.shown path")) {
      check(`${element.tagName} ${element.getAttribute("class")}`, getComputedStyle(element).stroke,
        background, 3);
      const number = element.tagName === "circle" ? element.nextElementSibling : null;
      if (number?.classList.contains("number")) {
        check(`the number in a ${element.getAttribute("class")}`, getComputedStyle(number).fill,
          getComputedStyle(element).fill, 4.5);
      }
    }
    for (const node of svg.querySelectorAll('[id^="node-"]')) {
      const number = node.nextElementSibling;
      check("a number in its node", getComputedStyle(number).fill, getComputedStyle(node).fill, 4.5);
      check("a node's ring", getComputedStyle(node).stroke, background, 3);
    }
    // The texts around them.
    const panel = getComputedStyle(document.querySelector(".narration")).backgroundColor;
    for (const selector of [".where", ".phase", ".step", ".why", ".counters"]) {
      const element = document.querySelector(`#frames > section:not([hidden]) ${selector}`);
      if (element) check(`the text ${selector}`, getComputedStyle(element).color, panel, 4.5);
    }
    const line = document.querySelector("#code .line.current");
    if (line) {
      check("the current code line", getComputedStyle(line).color, backgroundOf(line), 4.5);
    }
    for (const element of document.querySelectorAll(".controls button, .key li, .key-page")) {
      check(`the text of ${element.tagName.toLowerCase()} ${element.id || element.className}`,
        getComputedStyle(element).color, backgroundOf(element), 4.5);
    }
    return results.filter((result) => !(result.ratio >= result.least))
      .map((result) => `${result.what}: ${result.ratio.toFixed(2)} < ${result.least}`);
  });
}

// What tells each mark from the others besides colour: the stroke's pattern and width, the
// outline's style, the background's pattern, an inset ring; null for a mark the frame lacks.
function markShapes(page) {
  return page.evaluate(() => {
    const noColour = (text) => text.replace(/rgba?\([^)]*\)|#[0-9a-f]{3,8}\b|oklch\([^)]*\)/gi, "C");
    const shapeOf = (element) => {
      if (!element) return null;
      const style = getComputedStyle(element);
      return [style.strokeDasharray, style.strokeWidth, style.outlineStyle, style.outlineWidth,
        noColour(style.backgroundImage), noColour(style.boxShadow), style.fontWeight].join("|");
    };
    const one = (selector) => document.querySelector(selector);
    return {
      "walked node": shapeOf(one("#picture .node.walk:not(.asked):not(.changed)")),
      "asked node": shapeOf(one("#picture .node.asked:not(.changed)")),
      "changed node": shapeOf(one("#picture .node.changed")),
      "current ring": shapeOf(one("#picture .current-ring")),
      "walk link": shapeOf(one("#picture .link.walk:not(.changed)")),
      "new link": shapeOf(one("#picture .link.new-link")),
      "changed link": shapeOf(one("#picture .link.changed")),
      "old link": shapeOf(one("#picture path.old-link, #picture .old-link.shown .old-link-path")),
      "walked cell": shapeOf(one(".key .cell.walk")),
      "asked cell": shapeOf(one(".key .cell.asked")),
      "current cell": shapeOf(one(".key .cell.current")),
      "changed cell": shapeOf(one(".key .cell.changed")),
      "new-link cell": shapeOf(one(".key .cell.new-link")),
    };
  });
}

async function testMarks(browser, browserName, file, theme) {
  const name = `${browserName}: marks in the ${theme} theme`;
  const page = await open(browser, file);
  const dark = await page.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches);
  expect(`${name}: the theme`, dark, theme === "dark");
  const frames = await frameCount(page);
  for (let k = 1; k <= frames; ++k) {
    await goTo(page, k);
    expect(`${name}, frame ${k}: contrast`, await measureContrast(page), []);
  }
  // A new link, a walk of two steps (find 4 at its root), and a repointed entry with its old
  // link.
  const shapes = {};
  for (const k of [20, 23, 27]) {
    await goTo(page, k);
    for (const [mark, shape] of Object.entries(await markShapes(page))) {
      if (shape !== null) shapes[mark] = shape;
    }
  }
  const groups = [["walked node", "asked node", "changed node", "current ring"],
    ["walk link", "new link", "changed link", "old link"],
    ["walked cell", "asked cell", "current cell", "changed cell", "new-link cell"]];
  for (const group of groups) {
    const seen = group.map((mark) => shapes[mark]);
    expect(`${name}: ${group.join(", ")} all shown`, seen.includes(undefined), false);
    expect(`${name}: ${group.join(", ")} differ by shape (${seen.join(" / ")})`,
      new Set(seen).size, group.length);
  }
  await close(page, name);
}

// Table and picture both in view at 1280×800, the current cell kept in view in the table.
async function testInView(browser, browserName, file) {
  const name = `${browserName}: ${file} at 1280×800`;
  const page = await open(browser, file);
  const frames = await frameCount(page);
  for (const k of [1, 2, Math.floor(frames / 2), frames - 1, frames]) {
    await goTo(page, k);
    const view = await page.evaluate(() => {
      const box = (selector) => document.querySelector(selector).getBoundingClientRect();
      const table = box(".table-box");
      const picture = box("#picture");
      const frame = document.querySelector("#frames > section:not([hidden])");
      const focus = frame.dataset.current ?? frame.dataset.changed?.split(" ")[0];
      const cell = focus === undefined ? null
        : document.querySelector(`#table td[data-node="${focus}"]`)?.getBoundingClientRect();
      const within = (inner, outer) => inner.top >= outer.top - 1 && inner.bottom <= outer.bottom + 1 &&
        inner.left >= outer.left - 1 && inner.right <= outer.right + 1;
      const screen = { top: 0, left: 0, bottom: innerHeight, right: innerWidth };
      return {
        table: within(table, screen) && table.height >= 120,
        picture: within(picture, screen) && picture.height >= 300,
        sideBySide: picture.left >= table.right,
        cell: cell === null || within(cell, table),
        pageScroll: document.documentElement.scrollHeight <= innerHeight,
      };
    });
    expect(`${name}, frame ${k}`, view,
      { table: true, picture: true, sideBySide: true, cell: true, pageScroll: true });
  }
  await page.screenshot({ path: join(shots, `${browserName}-${file.replace(/.*\//, "")}.png`) });
  await close(page, name);
}

// No sideways scroll at 390 px, at the first, a middle and the last frame.
async function testNarrow(browser, browserName, file) {
  const name = `${browserName}: ${file} at 390 px`;
  const page = await open(browser, file, "", { width: 390, height: 844 });
  const frames = await frameCount(page);
  for (const k of [1, Math.floor(frames / 2), frames]) {
    await goTo(page, k);
    const width = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
    expectTrue(`${name}, frame ${k}: page width ${width[0]} within ${width[1]}`,
      width[0] <= width[1]);
  }
  await close(page, name);
}

// compare's frames show its table as the terminal does: each line of it on one line of the
// page, its spaces kept, so that its columns line up, at 1280×800 and 390×844; where it is
// wider than the narration it scrolls sideways within its own box, and the page does not.
async function testTable(browser, browserName, file) {
  for (const viewport of viewports) {
    const name = `${browserName}: ${file} at ${viewport.width} px, compare's table`;
    const page = await open(browser, file, "", viewport);
    const frames = await page.evaluate(() => [...document.querySelectorAll("[data-frame]")]
      .filter((frame) => frame.querySelector(".operation").textContent.startsWith("compare"))
      .map((frame) => Number(frame.dataset.frame)));
    expect(`${name}: frames`, frames.length, 2);
    for (const k of frames) {
      await goTo(page, k);
      const table = await page.evaluate((frame) => {
        const step = document.querySelector(`[data-frame="${frame}"] .step`);
        const written = step.textContent.split("\n");
        // Each line's boxes on screen, from a range over its text.
        const boxes = [];
        let at = 0;
        for (const line of written) {
          const range = document.createRange();
          range.setStart(step.firstChild, at);
          range.setEnd(step.firstChild, at + line.length);
          boxes.push([...range.getClientRects()].map((box) => ({ top: box.top, right: box.right })));
          at += line.length + 1;
        }
        const narration = document.querySelector(".narration").getBoundingClientRect();
        const box = step.getBoundingClientRect();
        return { written, shown: step.innerText.split("\n"), boxes,
          within: box.left >= narration.left - 0.5 && box.right <= narration.right + 0.5,
          scrolls: step.scrollWidth > step.clientWidth,
          overflowX: getComputedStyle(step).overflowX,
          page: [document.documentElement.scrollWidth, innerWidth] };
      }, k);
      const where = `${name}, frame ${k}`;
      expect(`${where}: lines`, table.written.length >= 13, true);
      expect(`${where}: the lines as shown`, table.shown, table.written);
      expect(`${where}: a box a line`, table.boxes.map((boxes) => boxes.length),
        table.written.map(() => 1));
      const tops = table.boxes.map((boxes) => boxes[0]?.top ?? 0);
      expectTrue(`${where}: each line below the last (${tops})`,
        tops.every((top, i) => i === 0 || top > tops[i - 1]));
      // The header and the twelve rows end in one column, as their characters do.
      const rights = table.boxes.slice(0, 13).map((boxes) => Math.round(boxes[0]?.right ?? 0));
      expect(`${where}: the rows' ends`, new Set(rights).size, 1);
      expectTrue(`${where}: the table within the narration`, table.within);
      expect(`${where}: sideways scrolling within the table`, table.overflowX, "auto");
      expectTrue(`${where}: page width ${table.page[0]} within ${table.page[1]}`,
        table.page[0] <= table.page[1]);
      // Beside the picture it fits; on a phone it is wider than the narration.
      expect(`${where}: the table scrolls`, table.scrolls, viewport.width === 390);
    }
    await page.screenshot({ path: join(shots, `${browserName}-compare-${viewport.width}.png`) });
    await close(page, name);
  }
}

// From one state to the next, the trees that the change left as they were keep their nodes
// where they were; the trees that changed move in an animation, none under reduced motion.
async function testSteady(browser, browserName, file) {
  const name = `${browserName}: ${file}, steady trees`;
  const page = await open(browser, file);
  const changes = await page.evaluate(() => {
    const states = [...document.querySelectorAll("#states > template")].map((template) => {
      const parents = [...template.content.querySelectorAll("td[data-node]")]
        .map((cell) => Number(cell.textContent));
      // By node: its circle's centre, or the run whose text draws it and where that stands.
      const places = [];
      const runs = [];
      for (const node of template.content.querySelectorAll('[id^="node-"]')) {
        places[Number(node.id.slice(5))] = `${node.getAttribute("cx")},${node.getAttribute("cy")}`;
      }
      for (const text of template.content.querySelectorAll("text.run")) {
        const [first, last] = text.textContent.split(":")[0].split("–").map(Number);
        for (let x = first; x <= last; ++x) {
          places[x] = `${first}–${last} at ${text.getAttribute("x")},${text.getAttribute("y")}`;
          runs[x] = `${first}–${last}`;
        }
      }
      return { parents, places, runs };
    });
    const rootsOf = (parents) => parents.map((_, x) => {
      let at = x;
      while (parents[at] !== at) at = parents[at];
      return at;
    });
    const changes = [];
    for (let s = 1; s < states.length; ++s) {
      const [before, after] = [states[s - 1], states[s]];
      if (before.parents.length !== after.parents.length) continue;
      const [rootBefore, rootAfter] = [rootsOf(before.parents), rootsOf(after.parents)];
      const touched = new Set();
      before.parents.forEach((parent, x) => {
        if (parent !== after.parents[x]) {
          touched.add(rootBefore[x]);
          touched.add(rootAfter[x]);
        }
      });
      let untouched = 0;
      let moved = 0;
      after.parents.forEach((_, x) => {
        const root = rootAfter[x];
        // A run of single nodes that splits or joins up is a change of its nodes.
        const runChanged = before.runs[x] !== after.runs[x];
        if (rootBefore[x] === root && !touched.has(root) && !runChanged) {
          untouched += 1;
          if (before.places[x] !== after.places[x]) moved += 1;
        }
      });
      changes.push({ state: s, untouched, moved });
    }
    return changes;
  });
  expectTrue(`${name}: changes`, changes.length > 0);
  for (const change of changes) {
    expectTrue(`${name}, state ${change.state}: ${change.moved} of ${change.untouched} untouched ` +
      "nodes moved", change.moved * 10 <= change.untouched);
  }
  const moved = changes.reduce((sum, change) => sum + change.moved, 0);
  const untouched = changes.reduce((sum, change) => sum + change.untouched, 0);
  console.log(`${name}: ${changes.length} changes of the table, ${moved} of ${untouched} ` +
    "untouched nodes moved");
  // Each frame shows its state's own picture and table, the marks aside, whether it is reached
  // step by step or by a jump back, although a new state is shown by changing the one before.
  const shownIsOwn = () => page.evaluate(() => {
    const frame = [...document.querySelectorAll("[data-frame]")].find((shown) => !shown.hidden);
    const own = document.querySelector(`#states > template[data-state="${frame.dataset.state}"]`)
      .content;
    const of = (picture, table) => ({
      shapes: [...picture.querySelectorAll("svg [id]")].map((element) => [element.tagName, element.id,
        ...["cx", "cy", "r", "d", "x", "y"].map((name) => element.getAttribute(name))].join(" ")),
      texts: [...picture.querySelectorAll("svg text")].map((text) => text.textContent),
      // An entry's own text: the marks put the old parent and words for screen readers beside it.
      entries: [...table.querySelectorAll("td[data-node]")].map((cell) => `${cell.dataset.node}: ` +
        [...cell.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE)
          .map((node) => node.data).join("").trim()),
    });
    const [got, wanted] = [of(document.getElementById("picture"), document.getElementById("table")),
      of(own, own)];
    return { frame: frame.dataset.frame, same: JSON.stringify(got) === JSON.stringify(wanted) };
  });
  const frameCount = await page.evaluate(() => document.querySelectorAll("[data-frame]").length);
  const jumps = [...Array(frameCount).keys()].map((k) => k + 1);
  jumps.push(Math.ceil(frameCount / 2), 2, frameCount, 1);
  const others = [];
  for (const k of jumps) {
    await goTo(page, k);
    const { frame, same } = await shownIsOwn();
    if (!same) others.push(Number(frame));
  }
  expect(`${name}: frames whose picture or table is not their state's own`, others, []);
  // The step from a unify's sizes to its link changes the table: the moves are animated.
  const link = await page.evaluate(() => [...document.querySelectorAll("#frames > section")]
    .find((frame) => frame.querySelector(".phase")?.textContent === "link").dataset.frame);
  await goTo(page, Number(link) - 1);
  const animations = await page.evaluate(() => {
    document.getElementById("next").click();
    return document.getAnimations().length;
  });
  if (page.dark) {
    expect(`${name}: animations under reduced motion`, animations, 0);
  } else {
    expectTrue(`${name}: ${animations} animations at a link`, animations > 0);
  }
  await close(page, name);
}

// The number of pages in a PDF, its compressed object streams read too.
function pdfPages(pdf) {
  const bytes = Buffer.from(pdf);
  const parts = [bytes.toString("latin1")];
  const text = parts[0];
  for (const found of text.matchAll(/stream\r?\n/g)) {
    const start = found.index + found[0].length;
    const end = text.indexOf("endstream", start);
    try {
      parts.push(inflateSync(bytes.subarray(start, end)).toString("latin1"));
    } catch {
      // not a Flate stream, or one that ends earlier: its text is in the first part
    }
  }
  return parts.join("\n").match(/\/Type\s*\/Page(?![s\w])/g)?.length ?? 0;
}

// The handout: the chosen frames, each with its text, its picture and its table, one to a
// printed page, and nothing of the controls.
async function testHandout(browser, browserName, file) {
  const name = `${browserName}: handout`;
  const page = await open(browser, file, "#frame=9");
  const frames = await frameCount(page);
  await page.evaluate(() => {
    document.getElementById("print-from").value = "18";
    document.getElementById("print-to").value = "22";
    window.dispatchEvent(new Event("beforeprint"));
  });
  const handout = await page.evaluate(() => [...document.querySelectorAll("#handout > article")]
    .map((article) => ({
      frame: Number(article.dataset.frame),
      step: article.querySelector(".step")?.textContent,
      wanted: document.querySelector(`#frames > [data-frame="${article.dataset.frame}"] .step`)
        .textContent,
      picture: article.querySelectorAll("svg [id^=node-]").length > 0,
      table: article.querySelectorAll("table td[data-node]").length > 0,
      changed: article.querySelectorAll("td.changed").length,
      wantedChanged: document.querySelector(`#frames > [data-frame="${article.dataset.frame}"]`)
        .dataset.changed?.split(" ").length ?? 0,
      duplicateIds: article.querySelectorAll(`[id="node-0"]`).length,
    })));
  expect(`${name}: the frames of the range`, handout.map((article) => article.frame),
    [18, 19, 20, 21, 22]);
  for (const article of handout) {
    expect(`${name}, frame ${article.frame}`, article, { ...article, step: article.wanted,
      picture: true, table: true, changed: article.wantedChanged, duplicateIds: 0 });
  }
  if (browserName === "chromium") {
    await page.emulateMediaType("print");
    const printed = await page.evaluate(() => {
      const shown = (selector) => document.querySelector(selector).getClientRects().length > 0;
      const width = document.documentElement.clientWidth;
      const clipped = [...document.querySelectorAll("#handout > article, #handout svg, #handout table")]
        .filter((element) => {
          const box = element.getBoundingClientRect();
          return box.left < -1 || box.right > width + 1 || box.width === 0;
        }).length;
      return { controls: shown(".controls"), stage: shown(".stage"), handout: shown("#handout"),
        clipped };
    });
    expect(`${name}: in print`, printed,
      { controls: false, stage: false, handout: true, clipped: 0 });
    await page.emulateMediaType(null);
  }
  // Printing builds the handout of the chosen range itself: one page a frame.
  const someFrames = await page.pdf({ format: "A4", printBackground: true });
  expect(`${name}: pages of frames 18 to 22`, pdfPages(someFrames), 5);
  await page.evaluate((n) => {
    document.getElementById("print-from").value = "1";
    document.getElementById("print-to").value = String(n);
  }, frames);
  const every = await page.pdf({ format: "A4", printBackground: true });
  expect(`${name}: pages of every frame`, pdfPages(every), frames);
  expect(`${name}: the handout after printing`,
    await page.evaluate(() => document.querySelectorAll("#handout > article").length), 0);
  await expectFrame(page, `${name}, the frame shown`, 9);
  await close(page, name);
}

// Predict mode: before a walk's next step or a link, the page asks for a node, takes the
// answer from a click in the picture or the table or from the keyboard, says whether it was
// right, and keeps the score.
async function testPredict(browser, browserName, file) {
  const name = `${browserName}: predict mode`;
  const page = await open(browser, file, "#frame=21");  // find 4, at 4
  await page.click("#predict-mode");
  const asked = () => page.evaluate(() => {
    const frame = document.querySelector("#frames > section:not([hidden])");
    return {
      frame: Number(frame.dataset.frame),
      question: document.getElementById("question").textContent,
      wanted: frame.querySelector(".question")?.textContent ?? "",
      stepShown: getComputedStyle(frame.querySelector(".step")).visibility === "visible",
      verdict: document.getElementById("verdict").textContent,
      score: document.getElementById("score").textContent,
      announced: document.getElementById("announce").textContent,
    };
  });
  let now = await asked();
  expect(`${name}: the question at frame 21`, now, { ...now, frame: 21, question: now.wanted,
    stepShown: false, score: "Score: 0 right of 0" });
  expectTrue(`${name}: the question is announced`, now.announced.endsWith(now.wanted));
  expectTrue(`${name}: the question names the node`, /stands at 4\b/.test(now.question));
  await page.click("#picture [id='node-3']");  // parents[4] = 3: right
  now = await asked();
  expect(`${name}: after a right click`, [now.frame, now.verdict, now.score],
    [22, "Right: 3.", "Score: 1 right of 1"]);
  await page.click("#table td[data-node='5']");  // parents[3] = 0: wrong
  now = await asked();
  expect(`${name}: after a wrong click`, [now.frame, now.verdict, now.score],
    [23, "Not quite: you chose 5, and it is 0.", "Score: 1 right of 2"]);
  expect(`${name}: no question at the root`, [now.question, now.stepShown], ["", true]);
  // The compare frame of unify 4 2 asks which root becomes the parent; the keyboard answers.
  await goTo(page, 19);
  now = await asked();
  expect(`${name}: the last verdict gone at the next question`, now.verdict, "");
  expectTrue(`${name}: the link's question ${now.question}`,
    /^Roots 3 \(size 2\) and 0 \(size 3\) differ\./.test(now.question));
  await page.focus("#guess");
  await page.keyboard.type("0");
  await page.keyboard.press("Enter");
  now = await asked();
  expect(`${name}: after a typed answer`, [now.frame, now.verdict, now.score],
    [20, "Right: 0.", "Score: 2 right of 3"]);
  await page.keyboard.press("End");
  now = await asked();
  expect(`${name}: the score at the end`, now.score, "Score: 2 right of 3. That was the last step.");
  // Play stops at a question.
  await goTo(page, 6);
  await page.select("#speed", "100");
  await page.click("#play");
  await page.waitForFunction(() => document.getElementById("play").textContent === "Play");
  now = await asked();
  expect(`${name}: Play stops at the question`, [now.frame, now.question !== ""], [7, true]);
  await page.click("#predict-mode");
  now = await asked();
  expect(`${name}: off again`, [now.stepShown, now.score], [true, ""]);
  await close(page, name);
}

// Every frame readable and steady, wide and narrow: the focus of the frame (the node of its
// step, or else the first it marks) in the picture's box, the labels of the marked nodes in
// the box at least 12 CSS pixels on screen, the panels in their places through each command
// (chapter), the table within its box and each old parent above the new one; no label of the
// picture meeting a node's circle or another label, and from 50 nodes on no picture more than
// three times as wide as tall. Reads the view as it stands: the browser asks for reduced
// motion, so that the picture does not pan in an animation.
async function testReadable(browser, browserName, files) {
  for (const viewport of viewports) {
    for (const file of files) {
      const name = `${browserName}: ${file.replace(/.*\//, "")} at ${viewport.width}, readable`;
      const page = await open(browser, file, "", viewport);
      const frames = await frameCount(page);
      const [outOfBox, small, moved, tableOut, oldBeside, crowded, flat] =
        [[], [], [], [], [], [], []];
      let smallest = Infinity;
      const firstTops = new Map();
      for (let k = 1; k <= frames; ++k) {
        await goTo(page, k);
        const read = await page.evaluate(pictureReading);
        if (!read.focusInBox) outOfBox.push(k);
        if (!read.tableWithin) tableOut.push(k);
        if (!read.oldAbove) oldBeside.push(k);
        if (read.crowded.length > 0) crowded.push(`${k}: ${read.crowded.slice(0, 3).join(", ")}`);
        if (read.extent.nodes >= 50 && read.extent.width > 3 * read.extent.height) {
          flat.push(`${k}: ${read.extent.width} × ${read.extent.height}`);
        }
        if (read.smallest !== null) {
          smallest = Math.min(smallest, read.smallest);
          if (read.smallest < 12 - 0.01) small.push(`${k}: ${read.smallest.toFixed(1)} px`);
        }
        if (!firstTops.has(read.chapter)) firstTops.set(read.chapter, read.tops);
        if (JSON.stringify(firstTops.get(read.chapter)) !== JSON.stringify(read.tops)) {
          moved.push(`${k}: ${read.tops} after ${firstTops.get(read.chapter)}`);
        }
      }
      expect(`${name}: frames whose focus is out of the picture's box`, outOfBox, []);
      expect(`${name}: frames with marked labels under 12 px`, small, []);
      expect(`${name}: frames whose panels moved within their command`, moved, []);
      expect(`${name}: frames whose table is wider than its box`, tableOut, []);
      expect(`${name}: frames with an old parent beside its new one`, oldBeside, []);
      expect(`${name}: frames with labels that meet a node or another label`, crowded, []);
      expect(`${name}: frames whose picture is more than three times as wide as tall`, flat, []);
      console.log(`${name}: ${frames} frames, marked labels at least ${smallest.toFixed(1)} px`);
      await close(page, name);
    }
  }
}

// Zooming and panning: the buttons and the keys +, − and 0 zoom about the box's middle, the
// wheel about the pointer, a drag pans; the chosen scale holds from frame to frame with the
// focus in the box; The step and Whole forest show what they say.
async function testZoom(browser, browserName, file) {
  const name = `${browserName}: zoom`;
  const page = await open(browser, file, "#frame=5");
  const settle = () => new Promise((done) => setTimeout(done, 450));  // a pan's animation
  // The view: the scale, the picture's point at the box's top left, and the whole picture's
  // scale in the box.
  const sight = () => page.evaluate(() => {
    const svg = document.querySelector("#picture svg");
    const [width, height] = svg.dataset.extent.split(" ").slice(2).map(Number);
    const box = document.getElementById("picture");
    const at = svg.getScreenCTM();
    const corner = box.getBoundingClientRect();
    const [x, y] = [(corner.left + box.clientLeft - at.e) / at.a,
      (corner.top + box.clientTop - at.f) / at.d];
    return { x, y, scale: at.a,
      whole: Math.min(2, box.clientWidth / width, box.clientHeight / height) };
  });
  const near = (a, b, within = 0.01) => Math.abs(a - b) <= within;
  const opened = await sight();
  expectTrue(`${name}: opens at a readable scale (${opened.scale})`, opened.scale >= 1);
  await page.click("#zoom-in");
  await settle();
  expectTrue(`${name}: + zooms in`, near((await sight()).scale, opened.scale * 1.25));
  await page.focus("#next");
  await page.keyboard.press("-");
  await settle();
  expectTrue(`${name}: − zooms out`, near((await sight()).scale, opened.scale));
  await page.keyboard.press("+");
  await page.keyboard.press("+");
  await settle();
  await page.keyboard.press("ArrowRight");
  await settle();
  const stepped = await sight();
  expectTrue(`${name}: the chosen scale holds at the next frame`,
    near(stepped.scale, opened.scale * 1.25 * 1.25));
  expect(`${name}: the focus in the box at the chosen scale`,
    (await page.evaluate(pictureReading)).focusInBox, true);
  await page.keyboard.press("0");
  await settle();
  expectTrue(`${name}: 0 goes back to the frame's own view`, near((await sight()).scale, opened.scale));
  await page.click("#zoom-whole");
  await settle();
  const whole = await sight();
  expectTrue(`${name}: the whole forest at ${whole.scale}, wanted ${whole.whole}`,
    near(whole.scale, whole.whole));
  await page.click("#zoom-step");
  await settle();
  // The wheel zooms about the pointer: the point under it stays.
  const box = await page.$eval("#picture", (element) => {
    const at = element.getBoundingClientRect();
    return { x: at.left + at.width / 2, y: at.top + at.height / 2 };
  });
  const pointed = async () => {
    const at = await sight();
    const left = await page.$eval("#picture", (element) => element.getBoundingClientRect().left);
    const top = await page.$eval("#picture", (element) => element.getBoundingClientRect().top);
    return [at.x + (box.x - left) / at.scale, at.y + (box.y - top) / at.scale, at.scale];
  };
  const [beforeX, beforeY, beforeScale] = await pointed();
  await page.mouse.move(box.x, box.y);
  await page.mouse.wheel({ deltaY: -200 });
  await settle();
  const [afterX, afterY, afterScale] = await pointed();
  expectTrue(`${name}: the wheel zooms in (${beforeScale} to ${afterScale})`, afterScale > beforeScale);
  expectTrue(`${name}: about the pointer (${beforeX},${beforeY} to ${afterX},${afterY})`,
    near(beforeX, afterX, 1) && near(beforeY, afterY, 1));
  // A drag moves the picture with the pointer.
  const dragged = await sight();
  await page.mouse.down();
  await page.mouse.move(box.x + 60, box.y + 40, { steps: 4 });
  await page.mouse.up();
  const moved = await sight();
  expectTrue(`${name}: a drag pans (${dragged.x},${dragged.y} to ${moved.x},${moved.y})`,
    near(dragged.x - moved.x, 60 / dragged.scale, 0.5) &&
    near(dragged.y - moved.y, 40 / dragged.scale, 0.5));
  await close(page, name);
}

// The picture's caption at 1280×800 and 390×844, at the frame's own view, zoomed in and
// showing the whole forest: every line of it shown, wrapped within the picture's box, and none
// of it outside the box or over the picture.
async function testCaption(browser, browserName, files) {
  for (const viewport of viewports) {
    for (const file of files) {
      const name = `${browserName}: ${file.replace(/.*\//, "")} at ${viewport.width}, caption`;
      const page = await open(browser, file, "", viewport);
      const frames = await frameCount(page);
      for (const k of [1, frames]) {
        await goTo(page, k);
        for (const [view, keys] of [["own view", []], ["zoomed in", ["+", "+", "+", "+"]],
          ["zoomed out", ["0", "-", "-", "-", "-", "-", "-"]]]) {
          for (const key of keys) await page.keyboard.press(key);
          await new Promise((done) => setTimeout(done, 450));  // a pan's animation
          const read = await page.evaluate(() => {
            const box = document.querySelector(".picture-box").getBoundingClientRect();
            const picture = document.getElementById("picture").getBoundingClientRect();
            const within = (at) => at.left >= box.left - 0.5 && at.right <= box.right + 0.5 &&
              at.top >= box.top - 0.5 && at.bottom <= box.bottom + 0.5;
            const own = [...document.querySelectorAll("#picture svg .caption")];
            const shown = [...document.querySelectorAll("#picture-caption p")];
            const texts = [...own, ...shown].filter((text) => text.getBoundingClientRect().width > 0);
            const lines = [];
            for (const text of texts) {
              const range = document.createRange();
              range.selectNodeContents(text);
              lines.push(...range.getClientRects());
            }
            const caption = document.getElementById("picture-caption");
            return {
              lines: shown.map((line) => line.textContent),
              wanted: own.map((line) => line.textContent),
              outside: texts.filter((text) => !within(text.getBoundingClientRect()))
                .map((text) => text.textContent),
              linesOutside: lines.filter((line) => !within(line)).length,
              overPicture: lines.filter((line) => line.top < picture.bottom - 0.5 &&
                line.bottom > picture.top + 0.5).length,
              wraps: caption.scrollWidth <= caption.clientWidth,
            };
          });
          const where = `${name}, frame ${k}, ${view}`;
          expect(`${where}: its lines`, read.lines, read.wanted);
          expect(`${where}: text outside the box`, [read.outside, read.linesOutside], [[], 0]);
          expect(`${where}: lines over the picture, and wrapped`, [read.overPicture, read.wraps],
            [0, true]);
        }
      }
      if (files.indexOf(file) === files.length - 1) {
        await page.keyboard.press("+");
        await page.keyboard.press("+");
        await new Promise((done) => setTimeout(done, 450));
        await page.screenshot({ path: join(shots, `${browserName}-caption-${viewport.width}.png`) });
      }
      await close(page, name);
    }
  }
}

// On a touch screen (Chromium's emulation of one), the nodes in the picture's box, the table's
// entries and the buttons are targets of at least 24 CSS pixels each way.
async function testTouchTargets(browser, browserName, file) {
  const name = `${browserName}: touch targets`;
  const page = await open(browser, file, "#frame=5",
    { width: 390, height: 844, hasTouch: true, isMobile: true });
  const small = await page.evaluate(() => {
    if (!matchMedia("(pointer: coarse)").matches) return ["no coarse pointer"];
    const box = document.getElementById("picture").getBoundingClientRect();
    const inBox = (at) => at.left >= box.left && at.right <= box.right && at.top >= box.top &&
      at.bottom <= box.bottom;
    const targets = [
      ...[...document.querySelectorAll('#picture [id^="node-"]')]
        .filter((node) => inBox(node.getBoundingClientRect())),
      ...document.querySelectorAll("#table td[data-node], button")];
    return targets.map((target) => [target, target.getBoundingClientRect()])
      .filter(([, at]) => at.width > 0 && (at.width < 24 || at.height < 24))
      .map(([target, at]) => `${target.id || target.dataset.node}: ${at.width.toFixed(1)}×` +
        `${at.height.toFixed(1)}`);
  });
  expect(`${name}: smaller than 24 px`, small, []);
  await close(page, name);
}

// Screenshots of the 200-node session after random: a find's walk, and compress all.
async function takeRandomScreenshots(browser, browserName, file, theme) {
  for (const viewport of viewports) {
    const page = await open(browser, file, "", viewport);
    const frames = await frameCount(page);
    for (const [k, shot] of [[5, "random-find"], [frames, "random-compress-all"]]) {
      await goTo(page, k);
      await new Promise((done) => setTimeout(done, 400));  // the moves' animation
      await page.screenshot({ path: join(shots,
        `${browserName}-${theme}-${shot}-${viewport.width}.png`), fullPage: true });
    }
    await close(page, `${browserName}: screenshots of random at ${viewport.width}`);
  }
}

// Screenshots of a unify, a tie, a compress, a compress all and a find frame, wide and narrow.
async function takeScreenshots(browser, browserName, file, theme) {
  for (const viewport of viewports) {
    const page = await open(browser, file, "", viewport);
    for (const anchor of sessionFrames.filter((frame) => frame.shot)) {
      await goTo(page, anchor.k);
      await new Promise((done) => setTimeout(done, 400));  // the moves' animation
      await page.screenshot({ path: join(shots,
        `${browserName}-${theme}-${anchor.shot}-${viewport.width}.png`), fullPage: true });
    }
    await close(page, `${browserName}: screenshots at ${viewport.width}`);
  }
}

// How long a page takes to open, and to show the next frame: the click handled, and the next
// frame painted (at most one display frame later), over 100 steps.
async function measure(browser, file) {
  const started = performance.now();
  const page = await open(browser, file);
  const opened = performance.now() - started;
  const frames = await frameCount(page);
  const perStep = await page.evaluate(async () => {
    const next = document.getElementById("next");
    const handled = [];
    const painted = [];
    for (let i = 0; i < 100; ++i) {
      const at = performance.now();
      next.click();
      handled.push(performance.now() - at);
      await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      painted.push(performance.now() - at);
    }
    const middle = (times) => times.sort((a, b) => a - b)[50].toFixed(1);
    const worst = (times) => Math.max(...times).toFixed(1);
    return `handled in ${middle(handled)} ms (median; worst ${worst(handled)} ms), painted in ` +
      `${middle(painted)} ms (median; worst ${worst(painted)} ms)`;
  });
  console.log(`${file}: ${frames} frames, opened in ${opened.toFixed(0)} ms; a step is ${perStep}`);
  await close(page, file);
}

let shots = ".";

async function run(argv) {
  if (argv[0] === "--measure") {
    const [chromium] = browsers();
    await withBrowser((userDataDir) => launch(chromium, userDataDir), async (browser) => {
      for (const file of argv.slice(1)) await measure(browser, file);
    });
    return;
  }
  if (argv.length !== 9) {
    console.error("usage: node page.test.mjs VIEW_PAGE SESSION_PAGE RUN_200_PAGE " +
      "SESSION_100_PAGE RANDOM_40_PAGE RANDOM_200_PAGE RANDOM_2000_PAGE COMPARE_PAGE " +
      "SCREENSHOT_DIR\n" +
      "       node page.test.mjs --measure PAGE...");
    process.exitCode = 2;
    return;
  }
  const [viewPage, sessionPage, runPage, longSession, random40, random200, random2000,
    comparePage] = argv;
  shots = argv[8];
  for (const found of browsers()) {
    for (const theme of ["light", "dark"]) {
      const dark = theme === "dark";
      await withBrowser((userDataDir) => launch(found, userDataDir, dark), async (browser) => {
        browser.dark = dark;
        browser.browserName = found.name;
        try {
          if (theme === "light") {
            await testStepping(browser, found.name, viewPage);
            await testNarration(browser, found.name, sessionPage);
            await testCode(browser, found.name, sessionPage);
            await testCode(browser, found.name, viewPage);
            await testInView(browser, found.name, runPage);
            await testInView(browser, found.name, longSession);
            for (const file of [viewPage, sessionPage, runPage, longSession]) {
              await testNarrow(browser, found.name, file);
            }
            await testHandout(browser, found.name, sessionPage);
            await testPredict(browser, found.name, sessionPage);
            await testZoom(browser, found.name, random200);
            await testCaption(browser, found.name, [random200, random2000]);
            await testTable(browser, found.name, comparePage);
            if (found.name === "chromium") await testTouchTargets(browser, found.name, random200);
          } else {
            await testReadable(browser, found.name, [viewPage, random40, random200, random2000]);
          }
          await testMarks(browser, found.name, sessionPage, theme);
          await testSteady(browser, found.name, longSession);
          await takeScreenshots(browser, found.name, sessionPage, theme);
          await takeRandomScreenshots(browser, found.name, random200, theme);
        } catch (error) {
          fail(`${found.name}, ${theme}: ${error.stack ?? error}`);
        }
      });
    }
  }
  sayHowChecksWent("browser test");
}

await runChecks(run);
