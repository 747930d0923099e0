// Steps through the step-through pages in headless Chromium, over the DevTools protocol.
//
//   node page.test.mjs VIEW_PAGE SESSION_PAGE SCREENSHOT_DIR
//       opens the two pages from disk, steps with the buttons, the keys, the slider and the
//       fragment, checks the shown frame, the marked cells and the fragment after each step,
//       and fails on any console error, page error or request for anything but the page;
//       checks that the browser takes every rule and declaration of src/page/page.css; saves
//       screenshots in SCREENSHOT_DIR.
//   node page.test.mjs --measure PAGE...
//       prints how long each page takes to open and to step, for the README's figures.
//
// The browsers are the system's: Chromium ($CHROMIUM, or the first of chromium,
// chromium-browser and google-chrome on PATH), and Firefox ($FIREFOX, or firefox-esr or
// firefox on PATH) when there is one; under CI both must be there. Nothing here downloads a
// browser.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

// The first of `names` on PATH, or undefined.
function onPath(names) {
  for (const name of names) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not on PATH: try the next name
    }
  }
  return undefined;
}

// The browsers to test in: the system's Chromium always, and Firefox when there is one (under
// CI always, since CI installs it).
function browsers() {
  const chromium = process.env.CHROMIUM ?? onPath(["chromium", "chromium-browser", "google-chrome"]);
  if (!chromium) throw new Error("no Chromium on PATH; set CHROMIUM to its path");
  const found = [{ name: "chromium", path: chromium }];
  const firefox = process.env.FIREFOX ?? onPath(["firefox-esr", "firefox"]);
  if (firefox) {
    found.push({ name: "firefox", path: firefox });
  } else if (process.env.CI) {
    throw new Error("no Firefox on PATH under CI; set FIREFOX to its path");
  } else {
    console.log("browser test: no Firefox on PATH, so Chromium alone");
  }
  return found;
}

async function launch({ name, path }, userDataDir) {
  const defaultViewport = { width: 1280, height: 900 };
  if (name === "firefox") {
    return puppeteer.launch({ browser: "firefox", executablePath: path, headless: true,
      args: ["--headless"], defaultViewport });
  }
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${userDataDir}`,
    "--window-size=1280,900"];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: path, headless: false, args, defaultViewport });
}

let failures = 0;
function expect(what, got, wanted) {
  const same = JSON.stringify(got) === JSON.stringify(wanted);
  if (!same) {
    failures += 1;
    console.error(`FAIL ${what}: got ${JSON.stringify(got)}, wanted ${JSON.stringify(wanted)}`);
  }
  return same;
}

// Opens `file` (with `fragment`) in a new tab that records every fault: a console error, an
// uncaught error, a failed load, or a request for anything but the file itself.
async function open(browser, file, fragment = "") {
  const page = await browser.newPage();
  const url = pathToFileURL(resolve(file)).href;
  page.faults = [];
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn") {
      page.faults.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on("pageerror", (error) => page.faults.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => page.faults.push(`failed: ${request.url()}`));
  page.on("request", (request) => {
    if (request.url().split("#")[0] !== url) page.faults.push(`request: ${request.url()}`);
  });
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
      step: frame.querySelector(".step").textContent,
      operation: frame.querySelector(".operation").textContent,
      marks: {
        changedCells: cells("changed"), changedNodes: nodes("changed"),
        changedLinks: links("changed"),
        currentCells: cells("current"), currentNodes: nodes("current"),
        walkCells: cells("walk"), walkNodes: nodes("walk"), walkLinks: links("walk"),
        linkedCells: cells("new-link"), linkedLinks: links("new-link"), oldLinks: oldLinks(),
      },
      wanted: {
        changedCells: numbers(frame.dataset.changed), changedNodes: numbers(frame.dataset.changed),
        changedLinks: linked(frame.dataset.changed),
        currentCells: numbers(frame.dataset.current), currentNodes: numbers(frame.dataset.current),
        walkCells: numbers(frame.dataset.walked), walkNodes: numbers(frame.dataset.walked),
        walkLinks: linked(frame.dataset.walked),
        linkedCells: numbers(frame.dataset.linked), linkedLinks: numbers(frame.dataset.linked),
        oldLinks: numbers(frame.dataset.oldLinks),
      },
      disabled: ["first", "previous", "next", "last"]
        .filter((id) => document.getElementById(id).disabled),
      wantedDisabled: [...(k === 1 ? ["first", "previous"] : []),
        ...(k === frames ? ["next", "last"] : [])],
    };
  });
}

// Checks that frame k alone is shown, with its marks, the slider and the fragment.
async function expectFrame(page, name, k) {
  const state = await shownState(page);
  expect(`${name}: shown frames`, state.visible, [k]);
  expect(`${name}: fragment`, state.hash, `#frame=${k}`);
  expect(`${name}: slider`, state.slider, k);
  expect(`${name}: marks of frame ${k}`, state.marks, state.wanted);
  expect(`${name}: the buttons disabled at frame ${k}`, state.disabled, state.wantedDisabled);
  return state;
}

// The rules of the page's style sheet as written: each selector with its properties.
function rulesOfStyleSheet() {
  const text = readFileSync(new URL("../../src/page/page.css", import.meta.url), "utf8")
    .replace(/\/\*[\s\S]*?\*\//g, "");
  return [...text.matchAll(/([^{}]+)\{([^}]*)\}/g)].map(([, selector, body]) => ({
    selector: selector.trim().replace(/\s+/g, " "),
    properties: body.split(";").map((declaration) => declaration.split(":")[0].trim())
      .filter((property) => property !== ""),
  }));
}

// A browser drops a rule or a declaration that it cannot parse: each of page.css must be there.
async function testStyleSheet(page, name) {
  const written = rulesOfStyleSheet();
  const taken = await page.evaluate((rules) => {
    const sheet = [...document.styleSheets].find((found) => found.ownerNode?.tagName === "STYLE");
    return [...sheet.cssRules].map((rule, i) => ({
      selector: rule.selectorText,
      properties: (rules[i]?.properties ?? []).filter((property) =>
        rule.style.getPropertyValue(property) !== ""),
    }));
  }, written);
  expect(`${name}: the rules of page.css`, taken.length, written.length);
  written.forEach((rule, i) => expect(`${name}: page.css, rule ${i + 1}`, taken[i], rule));
}

const frameCount = (page) => page.evaluate(() => document.querySelectorAll("[data-frame]").length);
const button = (page, name) => page.$(`::-p-aria([name="${name}"][role="button"])`);

async function testViewPage(browser, browserName, file, shots) {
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
  await page.screenshot({ path: join(shots, `${browserName}-view-walk.png`), fullPage: true });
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
  await page.evaluate(() => { location.hash = "#frame=5"; });
  await page.waitForFunction(() => !document.querySelector('[data-frame="5"]').hidden);
  await expectFrame(page, name, 5);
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
  await playing.focus("body");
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
  await playing.focus("#next");
  await playing.keyboard.press(" ");
  await new Promise((done) => setTimeout(done, 400));
  await expectFrame(playing, `${name} after space on Next`, 2);
  expect(`${name}: Play clicked by space on Next`, await playing.evaluate(() => window.playClicks), 0);
  await close(playing, `${name} played`);
}

async function testSessionPage(browser, browserName, file, shots) {
  const name = `${browserName}: session page`;
  const page = await open(browser, file);
  // The session of tools/check-page: frame numbers as SessionPage makes them.
  expect(`${name}: frames`, await frameCount(page), 30);
  const facts = await page.evaluate(() => ({
    title: document.title,
    scripts: document.scripts.length,
    heading: document.querySelector("h1").textContent,
  }));
  expect(`${name}: the title as text`, facts.title,
    "unionfind session <script>alert(1)</script> & more");
  expect(`${name}: the heading as text`, facts.heading, facts.title);
  expect(`${name}: only the page's own script`, facts.scripts, 1);
  const anchors = [
    // unify 0 1: root 1 goes under 0 (a tie: b's root under a's), the new link
    { k: 4, operation: "unify 0 1", linked: [1], changed: [],
      step: /^root 1 \(size 1\) goes under root 0/ },
    // unify 4 2: the smaller group's root, 3, goes under 0
    { k: 13, operation: "unify 4 2", linked: [], changed: [], step: /^find\(4\) = 3 \(1 step\)$/ },
    { k: 16, operation: "unify 4 2", linked: [3], changed: [],
      step: /^root 3 \(size 2\) goes under root 0/ },
    { k: 19, operation: "find 4", linked: [], changed: [], step: /^find\(4\) = 0 \(2 steps\)$/ },
    // compress 4: 4 repointed at 0, its old link to 3 shown
    { k: 23, operation: "compress 4", linked: [], changed: [4], oldLinks: [4],
      step: /^repointed 4 at 0$/ },
    { k: 27, operation: "connected 5 4", linked: [], changed: [],
      step: /^not connected \(roots 5 and 0\)$/ },
    { k: 28, operation: "size 0", linked: [], changed: [], step: /^size 5$/ },
  ];
  for (const anchor of anchors) {
    await page.evaluate((k) => { location.hash = `#frame=${k}`; }, anchor.k);
    await page.waitForFunction((k) => !document.querySelector(`[data-frame="${k}"]`).hidden, {},
      anchor.k);
    const state = await expectFrame(page, name, anchor.k);
    expect(`${name}: frame ${anchor.k}'s operation`, state.operation, anchor.operation);
    expect(`${name}: frame ${anchor.k}'s changed cells`, state.marks.changedCells, anchor.changed);
    expect(`${name}: frame ${anchor.k}'s changed links`, state.marks.changedLinks, anchor.changed);
    expect(`${name}: frame ${anchor.k}'s new link`, state.marks.linkedCells, anchor.linked);
    expect(`${name}: frame ${anchor.k}'s old links`, state.marks.oldLinks, anchor.oldLinks ?? []);
    expect(`${name}: frame ${anchor.k}'s step ${state.step}`, anchor.step.test(state.step), true);
    if (anchor.k === 16) {
      await page.screenshot({ path: join(shots, `${browserName}-session-unify.png`), fullPage: true });
    }
  }
  // Every frame, stepped to with the key, marks what it says.
  await page.keyboard.press("Home");
  for (let k = 1; k <= 30; ++k) {
    await expectFrame(page, `${name} stepped`, k);
    await page.keyboard.press("ArrowRight");
  }
  await page.screenshot({ path: join(shots, `${browserName}-session-last.png`), fullPage: true });
  await close(page, name);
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

async function run(argv) {
  if (argv[0] === "--measure") {
    const [chromium] = browsers();
    const userDataDir = mkdtempSync(join(tmpdir(), "unionfind-page-"));
    const browser = await launch(chromium, userDataDir);
    try {
      for (const file of argv.slice(1)) await measure(browser, file);
    } finally {
      await browser.close();
      rmSync(userDataDir, { recursive: true, force: true });
    }
    return;
  }
  if (argv.length !== 3) {
    console.error("usage: node page.test.mjs VIEW_PAGE SESSION_PAGE SCREENSHOT_DIR\n" +
      "       node page.test.mjs --measure PAGE...");
    process.exitCode = 2;
    return;
  }
  const [viewPage, sessionPage, shots] = argv;
  for (const found of browsers()) {
    const userDataDir = mkdtempSync(join(tmpdir(), "unionfind-page-"));
    const browser = await launch(found, userDataDir);
    try {
      await testViewPage(browser, found.name, viewPage, shots);
      await testSessionPage(browser, found.name, sessionPage, shots);
    } catch (error) {
      failures += 1;
      console.error(`FAIL ${found.name}: ${error.stack ?? error}`);
    } finally {
      await browser.close();
      rmSync(userDataDir, { recursive: true, force: true });
    }
  }
  console.log(failures === 0 ? "browser test: passed" : `browser test: ${failures} failed`);
}

try {
  await run(process.argv.slice(2));
} catch (error) {
  failures += 1;
  console.error(`FAIL ${error.stack ?? error}`);
}
if (failures > 0) process.exitCode = 1;
