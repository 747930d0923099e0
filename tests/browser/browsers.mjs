// The system's browsers, started headless through puppeteer-core, and pages opened from disk
// that record every fault. Nothing here downloads a browser.
//
// The browsers: Chromium ($CHROMIUM, or the first of chromium, chromium-browser and
// google-chrome on PATH), and Firefox ($FIREFOX, or firefox-esr or firefox on PATH) when there
// is one; under CI both must be there.

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

// The checks that failed, in every module of the test.
let failures = 0;

// Counts a failed check and tells `message`.
export function fail(message) {
  failures += 1;
  console.error(`FAIL ${message}`);
}

// Checks that `got` is `wanted` (compared as JSON); a difference fails. Gives whether they are.
export function expect(what, got, wanted) {
  const same = JSON.stringify(got) === JSON.stringify(wanted);
  if (!same) fail(`${what}: got ${JSON.stringify(got)}, wanted ${JSON.stringify(wanted)}`);
  return same;
}

// Prints "`name`: passed", or how many checks failed.
export function sayHowChecksWent(name) {
  console.log(failures === 0 ? `${name}: passed` : `${name}: ${failures} failed`);
}

// Runs `run` on the command line's arguments, an error it throws failing too; the process
// exits with 1 when a check failed.
export async function runChecks(run) {
  try {
    await run(process.argv.slice(2));
  } catch (error) {
    fail(error.stack ?? error);
  }
  if (failures > 0) process.exitCode = 1;
}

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

// The windows every page is looked at in: a laptop's and a phone's.
export const viewports = [{ width: 1280, height: 800 }, { width: 390, height: 844 }];

// The browsers to test in: [{name, path}], Chromium first.
export function browsers() {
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

export async function launch({ name, path }, userDataDir) {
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

// Starts a browser with `start(userDataDir)`, in a user-data folder of its own, and gives it to
// `use`; then closes it and removes the folder, whatever `use` did.
export async function withBrowser(start, use) {
  const userDataDir = mkdtempSync(join(tmpdir(), "unionfind-browser-"));
  const browser = await start(userDataDir);
  try {
    await use(browser);
  } finally {
    await browser.close();
    rmSync(userDataDir, { recursive: true, force: true });
  }
}

// Opens `file` (with `fragment`) in a new tab that records in page.faults every console error
// or warning, uncaught error, failed load, and request for anything but the file itself, in
// the page and in its frames. `beforeLoad`, when given, runs in the page before its scripts.
export async function open(browser, file, fragment = "", beforeLoad = undefined) {
  const page = await browser.newPage();
  const url = pathToFileURL(resolve(file)).href;
  recordFaults(page, url);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(url + fragment, { waitUntil: "load" });
  return page;
}

// Records in page.faults every console error or warning, uncaught error, failed load, and
// request for anything but `url` (a file's address) and the page's own blob: data, in the page
// and in its frames.
export function recordFaults(page, url) {
  page.faults = [];
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn") {
      page.faults.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on("pageerror", (error) => page.faults.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => page.faults.push(`failed: ${request.url()}`));
  page.on("request", (request) => {
    // A blob: address is the page's own data (a plot it shows), not a request to anyone.
    const asked = request.url();
    if (asked.split("#")[0] !== url && !asked.startsWith("blob:")) {
      page.faults.push(`request: ${asked}`);
    }
  });
}

// What a step-through page's document shows of its frame, for page.evaluate or
// frame.evaluate: the frame's number and chapter; its focus (the node of the step, or else
// the first it marks) and whether that node is in the picture's box; the least size on screen,
// in CSS pixels, of the labels of the marked nodes in the box (null for none); and the tops of
// the panels, in the document; whether the table is within its box, and whether each old
// parent struck through stands above the new one in its cell; the labels of the picture that
// meet a circle or another label; and the picture's own extent with its forest's nodes.
export function pictureReading() {
  const frame = document.querySelector("#frames > [data-frame]:not([hidden])");
  const numbers = (name) => (frame.dataset[name] ?? "").split(" ").filter(Boolean).map(Number);
  const marked = ["current", "changed", "asked", "walked", "linked"].flatMap(numbers);
  const svg = document.querySelector("#picture svg");
  const box = document.getElementById("picture").getBoundingClientRect();
  const inBox = (element) => {
    const at = element.getBoundingClientRect();
    return at.width > 0 && at.left >= box.left - 0.5 && at.right <= box.right + 0.5 &&
      at.top >= box.top - 0.5 && at.bottom <= box.bottom + 0.5;
  };
  const scale = svg.getScreenCTM().a;
  const sizes = marked.map((k) => document.getElementById(`node-${k}`))
    .filter((node) => node && inBox(node))
    .map((node) => parseFloat(getComputedStyle(node.nextElementSibling).fontSize) * scale);
  const focus = marked.length > 0 ? marked[0] : null;
  const focusNode = focus === null ? null : document.getElementById(`node-${focus}`);
  const top = (selector) => Math.round(document.querySelector(selector).getBoundingClientRect().top +
    scrollY);
  const table = document.getElementById("table");
  // The new parent: the cell's text that is not in an element.
  const oldAbove = [...table.querySelectorAll("td del")].every((old) => {
    const values = [...old.parentElement.childNodes]
      .filter((node) => node.nodeType === Node.TEXT_NODE && node.data.trim() !== "");
    return values.every((value) => {
      const range = document.createRange();
      range.selectNodeContents(value);
      return range.getBoundingClientRect().top >= old.getBoundingClientRect().bottom - 1;
    });
  });
  // The picture's labels (its texts but the numbers inside the circles) that meet a node's
  // circle or another label, on screen, by more than half a pixel.
  const boxes = [...svg.querySelectorAll("text:not(.number)")]
    .map((text) => ({ text, at: text.getBoundingClientRect() }))
    .filter(({ at }) => at.width > 0);
  // A node's circle: its disc of radius r, without the half of its outline's stroke outside.
  const circles = [...svg.querySelectorAll('circle[id^="node-"]')].map((circle) => {
    const at = circle.getBoundingClientRect();
    return { id: circle.id, x: (at.left + at.right) / 2, y: (at.top + at.bottom) / 2,
      r: Number(circle.getAttribute("r")) * scale };
  });
  const meet = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
  const crowded = [];
  boxes.forEach(({ text, at }, i) => {
    for (const circle of circles) {
      const dx = Math.max(at.left - circle.x, 0, circle.x - at.right);
      const dy = Math.max(at.top - circle.y, 0, circle.y - at.bottom);
      if (Math.hypot(dx, dy) < circle.r - 0.5) crowded.push(`"${text.textContent}" on ${circle.id}`);
    }
    for (const other of boxes.slice(i + 1)) {
      if (meet(at, other.at)) crowded.push(`"${text.textContent}" on "${other.text.textContent}"`);
    }
  });
  // The picture's own width and height, and the nodes of its forest (from its caption).
  const [, , width, height] = (svg.dataset.extent ?? svg.getAttribute("viewBox")).split(" ")
    .map(Number);
  const nodes = Number((svg.querySelector(".caption")?.textContent.match(/([\d,]+) nodes?/) ??
    [0, "0"])[1].replaceAll(",", ""));
  return {
    frame: Number(frame.dataset.frame),
    chapter: Number(frame.dataset.chapter),
    crowded,
    extent: { width, height, nodes },
    focus,
    focusInBox: focusNode === null || inBox(focusNode),
    smallest: sizes.length > 0 ? Math.min(...sizes) : null,
    tops: [".narration", ".code-box", ".table-box", ".picture-box", "#picture"].map(top),
    tableWithin: table.querySelector("table").offsetWidth <= table.clientWidth,
    oldAbove,
  };
}
