// The lab in the browser, unionfind-lab.html, in headless Chromium and Firefox.
//
//   node lab.test.mjs PAGE NATIVE_BUILD SCREENSHOT_DIR
//       opens PAGE from disk; types command lines and compares the results and refusals with
//       those of NATIVE_BUILD/unionfind-lab on the same script, byte for byte; clicks nodes to
//       unify them, and undoes; steps the session's page; restores sessions from addresses;
//       saves a run (read back by NATIVE_BUILD/unionfind-view) and the session's page (equal to
//       the native lab's); opens run files with the picker and by a drop; goes past the lab's
//       limits for a page; restores lines whose words hold + & ; % < from their address, and
//       finds their text in the live region as text; no refusal left after a line that runs, no
//       cell reading "undefined" after `new`; no tree growing over its neighbour in the live
//       page; unmarked single nodes drawn as runs of one text that split where they stand when a
//       line marks one, the caption within its box zoomed in; the parent table holding the forest's parents in runs that fit; at 1280×800 and
//       390×844, sessions of 40 and 200 nodes after random, a unify and compress all: the
//       picture in view, readable and steady; compare's plot shown under its
//       table, scrolled into view, readable, and downloaded. Any console error, page error or
//       request for anything but the page fails it. Saves screenshots in SCREENSHOT_DIR.
//   node lab.test.mjs --measure PAGE
//       prints the page's size and how long it takes to start; then, in headless Chromium at
//       1,000 nodes over a mix of 1,000 commands, the time from Enter to the command's frames
//       shown and on screen at commands 10, 100 and 1,000, the JS heap after 500 commands, and
//       the time to open the address of the 1,000 commands, each with whether its target holds.

import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browsers, expect, fail, launch, open, pictureReading, runChecks, sayHowChecksWent,
  viewports, withBrowser } from "./browsers.mjs";


// The native lab over `lines` with `arguments`: {out, refusals (its message lines)}. Piped,
// its messages name their line ("line 11: "); typed in the page they do not, so the names are
// left out here.
function nativeLab(build, lines, args) {
  const run = spawnSync(join(build, "unionfind-lab"), args,
    { input: lines.map((line) => line + "\n").join(""), encoding: "utf8" });
  const refusals = run.stderr.split("\n").filter((line) => line !== "")
    .map((line) => line.replace(/^unionfind-lab: line \d+: /, "unionfind-lab: "));
  return { out: run.stdout, refusals };
}

// Before the page's scripts: every download is kept in window.downloads as {name, blob}
// instead of going to disk, so that the test can read what the page saved.
function keepDownloads() {
  const blobs = new Map();
  const create = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = create(blob);
    blobs.set(url, blob);
    return url;
  };
  window.downloads = [];
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function clickOrKeep() {
    if (this.download && blobs.has(this.href)) {
      window.downloads.push({ name: this.download, blob: blobs.get(this.href) });
      return undefined;
    }
    return click.call(this);
  };
}

const downloads = (page) => page.evaluate(() => Promise.all(window.downloads.map(
  async ({ name, blob }) => ({ name, text: await blob.text() }))));

// The session's page as shown: its frame's document, once the page (made after the result of
// each line) is shown.
async function shownPage(page) {
  await page.waitForFunction(() => !document.getElementById("steps").hasAttribute("aria-busy"));
  const element = await page.$("#pages iframe");
  return element === null ? null : element.contentFrame();
}

// Opens the lab at `fragment` and waits until it takes commands and shows its page.
async function openLab(browser, file, fragment = "") {
  const page = await open(browser, file, fragment, keepDownloads);
  await page.waitForFunction(() => !document.getElementById("command").disabled);
  await shownPage(page);
  return page;
}

const historyCount = (page) => page.evaluate(() => document.querySelectorAll("#history .entry").length);

// What the history holds: the text of every result, in order, the opening's first.
const results = (page) => page.evaluate(() => [...document.querySelectorAll("#history .entry")]
  .map((entry) => entry.querySelector(".result")?.textContent ?? "").join(""));

const lastEntry = (page) => page.evaluate(() => {
  const entry = [...document.querySelectorAll("#history .entry")].pop();
  return [entry.querySelector(".line")?.textContent ?? "", entry.querySelector(".result")?.textContent ?? ""];
});

// Types `line` and Enter; waits for its entry in the history, or for `refusal` beside the line.
async function typeLine(page, line, refusal = undefined) {
  const count = await historyCount(page);
  await page.$eval("#command", (input) => { input.value = ""; });
  await page.type("#command", line);
  await page.keyboard.press("Enter");
  if (refusal === undefined) {
    await page.waitForFunction((n) => document.querySelectorAll("#history .entry").length > n, {}, count);
  } else {
    try {
      await page.waitForFunction((text) => document.getElementById("refusal").textContent === text,
        { timeout: 5000 }, refusal);
    } catch {
      const shown = await page.$eval("#refusal", (text) => text.textContent);
      throw new Error(`${line}: the refusal shown is ${JSON.stringify(shown)}, not ${JSON.stringify(refusal)}`);
    }
  }
  await shownPage(page);
}

// The frame that the session's page shows, and the number of frames it has.
async function frameShown(page) {
  const frame = await shownPage(page);
  return frame.evaluate(() => ({
    shown: [...document.querySelectorAll("[data-frame]")].filter((f) => !f.hidden)
      .map((f) => Number(f.dataset.frame)),
    frames: document.querySelectorAll("[data-frame]").length,
    operation: [...document.querySelectorAll("[data-frame]")].find((f) => !f.hidden)
      ?.querySelector(".operation")?.textContent,
  }));
}

const address = (page) => page.evaluate(() => location.hash);

// Lines typed, results and refusals as the native lab gives them, and the page it writes.
async function testTyped(browser, name, file, build, shots) {
  const script = [
    "unify 0 1", "unify 2 3", "unify 2 4", "unify 0 4", "draw", "find 1", "compress 1",
    "connected 1 5", "size 3", "members 2", "frob 2", "find 9", "unify 1", "find x", "undo",
    "undo", "count", "groups", "parents", "stats", "seed 5", "compress all", "help",
    "union 5 1", "new 8", "new x", "find 7", "quit",
  ];
  const refused = new Set(["frob 2", "find 9", "unify 1", "find x", "new x", "quit"]);
  const native = nativeLab(build, script, ["6"]);
  // The page's session refuses quit (it ends with the page) and the native lab ends at it.
  const refusals = [...native.refusals,
    "unionfind-lab: the session in the page ends when the page is closed"];
  const page = await openLab(browser, file, "#n=6&seed=1");
  const shown = [];
  for (const line of script) {
    if (!refused.has(line)) {
      await typeLine(page, line);
      continue;
    }
    const before = { count: await historyCount(page), address: await address(page),
      frames: (await frameShown(page)).frames };
    await typeLine(page, line, refusals[shown.length]);
    shown.push(await page.$eval("#refusal", (text) => text.textContent));
    // A refused line changes nothing and stays in the box.
    expect(`${name}: ${line} changes nothing`, { count: await historyCount(page),
      address: await address(page), frames: (await frameShown(page)).frames }, before);
    expect(`${name}: ${line} stays in the box`, await page.$eval("#command", (input) => input.value), line);
  }
  expect(`${name}: the typed session's results`, await results(page), native.out);
  expect(`${name}: the typed session's refusals`, shown, refusals);
  // ↑ brings back the lines typed, refused ones too.
  await page.$eval("#command", (input) => { input.value = ""; });
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowUp");
  expect(`${name}: ↑ twice`, await page.$eval("#command", (input) => input.value), "find 7");

  // The session's page, downloaded, is the page that the native lab writes of the session.
  const scratch = mkdtempSync(join(tmpdir(), "unionfind-lab-"));
  await (await page.$("#save-page")).click();
  await page.waitForFunction(() => window.downloads.length === 1);
  const [saved] = await downloads(page);
  expect(`${name}: the saved page's name`, saved.name, "unionfind-lab-session.html");
  const nativePage = join(scratch, "native.html");
  nativeLab(build, script.slice(0, -1), ["--html", nativePage, "6"]);
  expect(`${name}: the saved page is the native lab's`, saved.text, readFileSync(nativePage, "utf8"));
  // So is the picture, which marks the last command's nodes.
  await typeLine(page, "svg forest.svg");
  await page.waitForFunction(() => window.downloads.length === 2);
  const drawn = (await downloads(page))[1];
  const nativePicture = join(scratch, "native.svg");
  nativeLab(build, [...script.slice(0, -1), `svg ${nativePicture}`], ["6"]);
  expect(`${name}: the drawn picture is the native lab's`, [drawn.name, drawn.text],
    ["forest.svg", readFileSync(nativePicture, "utf8")]);
  await page.screenshot({ path: join(shots, `${name}-lab-typed.png`) });
  rmSync(scratch, { recursive: true, force: true });
  expect(`${name}: typed: faults`, page.faults, []);
  await page.close();
}

// compare's plot, at 1280×800 and 390×844: shown under its table (a row a line, which scrolls
// sideways in a box of its own where the history is too narrow for it), its top scrolled into view,
// scaled to the history's width, its legend a line a pair, its text at least 12 CSS pixels on screen; the file still
// downloaded, the native lab's byte for byte, and offered again by a link under the plot.
async function testPlot(browser, name, file, build, shots) {
  const scratch = mkdtempSync(join(tmpdir(), "unionfind-lab-"));
  const nativePlot = join(scratch, "native.svg");
  nativeLab(build, ["seed 3", `compare random 200 ${nativePlot}`], ["10"]);
  for (const viewport of viewports) {
    const where = `${name}: the plot at ${viewport.width}`;
    const page = await openLab(browser, file, "#n=10&seed=3");
    await page.setViewport(viewport);
    await typeLine(page, "seed 3");  // compare random draws from the lab's seed
    if (viewport.width < 500) await (await page.$("#tab-console")).click();
    await typeLine(page, "compare random 200 c.svg");
    if (viewport.width < 500) await (await page.$("#tab-console")).click();
    const [line, result] = await lastEntry(page);
    expect(`${where}: the table`, [line, result.split("\n")[0].split(/\s+/)[0]],
      ["lab> compare random 200 c.svg", "rules"]);
    // The history never scrolls sideways; every row of the table stands on one line box of
    // text of 12 px or more, and on a phone the table scrolls sideways in its own box.
    const rows = await page.evaluate(() => {
      const history = document.getElementById("history");
      const table = document.querySelector("#history .entries:last-child > .entry:last-child .result");
      const style = getComputedStyle(table);
      const lineHeight = parseFloat(style.lineHeight) || 1.2 * parseFloat(style.fontSize);
      const heights = [...table.querySelectorAll("span")]
        .map((row) => row.getBoundingClientRect().height);
      return { sideways: history.scrollWidth > history.clientWidth,
        oneLine: heights.length >= 13 && heights.every((height) => height < 1.5 * lineHeight),
        readable: parseFloat(style.fontSize) >= 12, scrolls: table.scrollWidth > table.clientWidth };
    });
    expect(`${where}: the history's rows`, rows,
      { sideways: false, oneLine: true, readable: true, scrolls: viewport.width < 500 });
    try {
      await page.waitForFunction(() => {
        const image = document.querySelector("#history .entries:last-child > .entry:last-child .plot img");
        return image !== null && image.complete && image.naturalWidth > 0;
      }, { timeout: 5000 });
    } catch {
      expect(`${where}: a plot shown under the table`, false, true);
      await page.close();
      continue;
    }
    const shown = await page.evaluate(async () => {
      const image = document.querySelector("#history .entries:last-child > .entry:last-child .plot img");
      const drawn = new DOMParser().parseFromString(await (await fetch(image.src)).text(),
        "image/svg+xml").documentElement;
      const at = image.getBoundingClientRect();
      const history = document.getElementById("history").getBoundingClientRect();
      const sizes = [...drawn.querySelectorAll("[font-size]"), drawn]
        .map((element) => Number(element.getAttribute("font-size")));
      const scale = at.width / Number(drawn.getAttribute("width"));
      return {
        legend: drawn.querySelectorAll("line").length,
        lines: drawn.querySelectorAll("polyline").length,
        inWidth: at.width > 200 && at.left >= history.left && at.right <= history.right,
        // Its top in view, in the history's box and the window, and 150 px of it below.
        inView: at.top >= Math.max(history.top, 0) - 1 &&
          at.top + 150 <= Math.min(history.bottom, innerHeight),
        smallest: Math.min(...sizes) * scale,
        link: document.querySelector("#history .entries:last-child > .entry:last-child .plot a[download]")?.download,
      };
    });
    expect(`${where}: its legend, lines and place`, [shown.legend, shown.lines, shown.inWidth,
      shown.inView], [12, 12, true, true]);
    if (shown.smallest < 12 - 0.01) {
      expect(`${where}: its smallest text on screen`, `${shown.smallest.toFixed(1)} px`, "≥ 12 px");
    }
    await page.screenshot({ path: join(shots, `${name}-lab-plot-${viewport.width}.png`) });
    // The file, downloaded as the line ran, and again by the link under the plot.
    await page.$eval("#history .entries:last-child > .entry:last-child .plot a[download]", (link) => link.click());
    await page.waitForFunction(() => window.downloads.length === 2);
    const wanted = readFileSync(nativePlot, "utf8");
    expect(`${where}: the downloads are the native lab's plot`,
      (await downloads(page)).map((saved) => [saved.name, saved.text === wanted]),
      [["c.svg", true], ["c.svg", true]]);
    expect(`${where}: the link`, shown.link, "c.svg");
    expect(`${where}: faults`, page.faults, []);
    await page.close();
  }
  rmSync(scratch, { recursive: true, force: true });
}

// Where every node of the shown picture is drawn, by number.
const nodePlaces = (frame) => frame.evaluate(() => Object.fromEntries(
  [...document.querySelectorAll('#picture [id^="node-"]')].map((node) =>
    [node.id, [node.getAttribute("cx"), node.getAttribute("cy")]])));

// The ids of the nodes whose places differ between two nodePlaces.
const moved = (before, after) => Object.keys(after).filter((id) =>
  JSON.stringify(before[id]) !== JSON.stringify(after[id])).sort();

// The live page: loaded once, each line's frames added to it and shown from the first new one,
// only what a line changed moving, no entry in the browser's history; the command line dropped
// by Escape and Ctrl-C; restored lines brought back with ↑.
async function testLivePage(browser, name, file, build, shots) {
  const page = await openLab(browser, file, "#n=6&seed=1");
  const historyLength = await page.evaluate(() => history.length);
  const frame = await shownPage(page);
  await frame.evaluate(() => { window.loadedOnce = true; });
  const script = ["unify 0 1", "find 1", "count", "unify 2 3", "compress 1"];
  const scratch = mkdtempSync(join(tmpdir(), "unionfind-lab-"));
  const nativeFile = join(scratch, "native.html");
  let before = await frameShown(page);
  let places = await nodePlaces(frame);
  for (const [k, line] of script.entries()) {
    // The moves of the line before end first, so that what is animated is this line's.
    await frame.evaluate(() => Promise.all(document.getAnimations().map((move) => move.finished)));
    await typeLine(page, line);
    const after = await frameShown(page);
    nativeLab(build, script.slice(0, k + 1), ["--html", nativeFile, "6"]);
    const frames = readFileSync(nativeFile, "utf8").split('<section class="frame"').length - 1;
    expect(`${name}: ${line} adds the frames of the lab's page`, after.frames, frames);
    expect(`${name}: ${line} opens at its first frame`, [after.shown, after.operation],
      [[before.frames + 1], line]);
    const shownState = await frame.evaluate(() => ({
      loadedOnce: window.loadedOnce === true,
      heading: [...document.querySelectorAll("[data-frame]")].find((f) => !f.hidden)
        .querySelector(".where").textContent,
      position: document.getElementById("position").textContent,
      slider: document.getElementById("slider").max,
      animations: document.getAnimations().length,
    }));
    expect(`${name}: ${line} is added to the page loaded`, shownState.loadedOnce, true);
    expect(`${name}: ${line}'s heading and position`, [shownState.heading, shownState.position,
      shownState.slider], [`command ${k + 1} of ${k + 1}: ${line}`,
      `Frame ${before.frames + 1} of ${after.frames} · command ${k + 1} of ${k + 1}`,
      String(after.frames)]);
    if (line === "count") {
      // A query changes nothing: nothing moves, nothing is animated.
      expect(`${name}: count moves nothing`, [moved(places, await nodePlaces(frame)),
        shownState.animations], [[], 0]);
    }
    if (line === "unify 2 3") {
      // At its last frame, the joined trees alone have moved.
      await frame.focus("body");
      await page.keyboard.press("End");
      expect(`${name}: unify 2 3 moves only the trees it joins`,
        moved(places, await nodePlaces(frame)).filter((id) => !["node-2", "node-3"].includes(id)), []);
    }
    before = after;
    places = await nodePlaces(frame);
  }
  expect(`${name}: five lines add no history entry`, await page.evaluate(() => history.length),
    historyLength);
  // Earlier frames count the commands there are now.
  await page.evaluate(() => { location.hash = location.hash.replace(/&frame=\d+$/, "&frame=2"); });
  await page.waitForFunction(() => document.querySelector("#pages iframe").contentDocument
    .querySelector('[data-frame="2"]').hidden === false);
  expect(`${name}: an earlier frame's heading`, await frame.$eval('[data-frame="2"] .where',
    (where) => where.textContent), `command 1 of ${script.length}: unify 0 1`);
  // The last frame, once its picture has moved into place, at a desktop's size and a phone's.
  await frame.focus("body");
  await page.keyboard.press("End");
  await new Promise((done) => setTimeout(done, 500));
  await page.setViewport({ width: 1280, height: 800 });
  await page.screenshot({ path: join(shots, `${name}-lab-live.png`) });
  await page.setViewport({ width: 390, height: 844 });
  await new Promise((done) => setTimeout(done, 300));
  await page.screenshot({ path: join(shots, `${name}-lab-live-phone.png`), fullPage: true });
  rmSync(scratch, { recursive: true, force: true });

  // Escape, and Ctrl-C with nothing selected, drop the line; Ctrl-C with a selection copies.
  await page.click("#tab-console");  // the phone's size shows the steps after a line
  await page.focus("#command");
  for (const [keys, selected, left] of [[["Escape"], false, ""], [["Control", "c"], false, ""],
    [["Control", "c"], true, "find 3"]]) {
    await page.$eval("#command", (input) => { input.value = ""; });
    await page.type("#command", "find 3");
    if (selected) await page.$eval("#command", (input) => input.select());
    for (const key of keys) await page.keyboard.down(key);
    for (const key of [...keys].reverse()) await page.keyboard.up(key);
    expect(`${name}: ${keys.join("-")}${selected ? " with a selection" : ""}`,
      await page.$eval("#command", (input) => input.value), left);
  }
  expect(`${name}: live: faults`, page.faults, []);
  await page.close();

  // Lines restored from an address come back with ↑, the latest first.
  const restored = await openLab(browser, file, "#n=6&seed=1&do=unify+0+1;find+1");
  await restored.focus("#command");
  const recalled = [];
  for (let i = 0; i < 2; ++i) {
    await restored.keyboard.press("ArrowUp");
    recalled.push(await restored.$eval("#command", (input) => input.value));
  }
  expect(`${name}: restored lines with ↑`, recalled, ["find 1", "unify 0 1"]);
  expect(`${name}: restored: faults`, restored.faults, []);
  await restored.close();
}

// The caption's lines that stand outside the picture's box or over the picture.
const captionOutside = (frame) => frame.evaluate(() => {
  const box = document.querySelector(".picture-box").getBoundingClientRect();
  const picture = document.getElementById("picture").getBoundingClientRect();
  return [...document.querySelectorAll("#picture svg .caption, #picture-caption p")]
    .map((text) => ({ text: text.textContent, at: text.getBoundingClientRect() }))
    .filter(({ at }) => at.width > 0 && (at.left < box.left - 0.5 || at.right > box.right + 0.5 ||
      at.top < box.top - 0.5 || at.bottom > box.bottom + 0.5 ||
      (at.top < picture.bottom - 0.5 && at.bottom > picture.top + 0.5)))
    .map(({ text }) => text);
});

// The live page of 100 nodes zoomed in, at a desktop's size and a phone's: the caption stays
// within its box, under the picture.
async function testLiveCaption(browser, name, file) {
  const page = await openLab(browser, file, "#n=100&seed=1");
  const frame = await shownPage(page);
  for (const viewport of viewports) {
    await page.setViewport(viewport);
    if (viewport.width < 500) await (await page.$("#tab-steps")).click();
    await new Promise((done) => setTimeout(done, 300));
    for (let k = 0; k < 4; ++k) await frame.click("#zoom-in");
    await new Promise((done) => setTimeout(done, 450));  // a pan's animation
    expect(`${name}: zoomed in at ${viewport.width}, caption lines outside the box or over the ` +
      "picture", await captionOutside(frame), []);
    expect(`${name}: zoomed in at ${viewport.width}, the caption's lines`, await frame.evaluate(() =>
      document.querySelectorAll("#picture-caption p").length > 0), true);
  }
  expect(`${name}: live caption: faults`, page.faults, []);
  await page.close();
}

// The box of each tree drawn in `frame`'s shown picture, by root, from the parents of
// `table` ("printParents(node#:parent#): 0:0, 1:0, ..."): [left, top, right, bottom].
const treeBoxes = (frame, table) => frame.evaluate((text) => {
  const parent = [...text.matchAll(/(\d+):(\d+)/g)].map((pair) => Number(pair[2]));
  const root = (k) => (parent[k] === k ? k : root(parent[k]));
  const boxes = {};
  for (const node of document.querySelectorAll('#picture circle[id^="node-"]')) {
    const [x, y, r] = ["cx", "cy", "r"].map((name) => Number(node.getAttribute(name)));
    const box = boxes[root(Number(node.id.slice(5)))] ??= [x - r, y - r, x + r, y + r];
    box.splice(0, 4, Math.min(box[0], x - r), Math.min(box[1], y - r), Math.max(box[2], x + r),
      Math.max(box[3], y + r));
  }
  return boxes;
}, table);

// The live page, as trees grow beside others: after each line, at its last frame, no tree's
// box overlaps another's.
async function testGrowingTrees(browser, name, file) {
  const page = await openLab(browser, file, "#n=12&seed=1");
  const frame = await shownPage(page);
  // Trees of two rows, then one of them wider at each line: a star beside its neighbours.
  for (const line of ["unify 0 1", "unify 3 4", "unify 6 7", "unify 9 10", "unify 0 2", "unify 0 5",
    "unify 0 8", "unify 0 11", "unify 3 0"]) {
    await typeLine(page, line);
    await typeLine(page, "parents");
    const [, table] = await lastEntry(page);
    await frame.focus("body");
    await page.keyboard.press("End");
    const boxes = Object.entries(await treeBoxes(frame, table));
    const overlapping = boxes.flatMap(([a, one], i) => boxes.slice(i + 1)
      .filter(([, other]) => one[0] < other[2] && other[0] < one[2] && one[1] < other[3] &&
        other[1] < one[3]).map(([b]) => `${a} and ${b}`));
    expect(`${name}: after ${line}, trees overlapping`, overlapping, []);
  }
  expect(`${name}: growing trees: faults`, page.faults, []);
  await page.close();
}

// The parent table of the shown frame, split into runs that fit its box: each run's two
// rows under their headings, and the entries in order, as the lab's parents line gives them.
const tableReading = (frame) => frame.evaluate(() => {
  const box = document.getElementById("table");
  const cells = box.querySelector("table");
  const runs = [...cells.tBodies].map((body) => [...body.rows].map((row) => row.cells[0].textContent));
  const labels = [...cells.querySelectorAll('th[scope="col"]')].map((label) => label.textContent);
  const entries = [...cells.querySelectorAll("td[data-node]")]
    .map((entry) => `${entry.dataset.node}:${entry.textContent}`);
  return { fits: cells.offsetWidth <= box.clientWidth, runs: new Set(runs.map(String)).size,
    split: runs.length > 1, labels: labels.join(" "), entries: entries.join(", ") };
});

// A table of 200 entries, in runs that the page splits again where they are wider than its
// box, through lines that change it, at 1280×800 and 390×844: at each line's last frame it
// holds the forest's parents as the lab prints them, in runs that fit the box.
async function testSplitTable(browser, name, file) {
  const numbers = Array.from({ length: 200 }, (_, k) => String(k)).join(" ");
  for (const viewport of viewports) {
    const page = await openLab(browser, file, "#n=200&seed=3");
    await page.setViewport(viewport);
    const frame = await shownPage(page);
    const typeOnConsole = async (line) => {
      if (viewport.width < 500) await (await page.$("#tab-console")).click();
      await typeLine(page, line);
    };
    for (const line of ["random", "unify 1 7", "compress all", "undo", "unify 150 3"]) {
      await typeOnConsole(line);
      await typeOnConsole("parents");
      const [, parents] = await lastEntry(page);
      await frame.focus("body");
      await page.keyboard.press("End");
      const read = await tableReading(frame);
      expect(`${name}: at ${viewport.width}, after ${line}, the table`, read, { fits: true,
        runs: 1, split: true, labels: numbers,
        entries: parents.replace(/^printParents\(node#:parent#\): /, "").replace(/, \n$/, "") });
    }
    expect(`${name}: at ${viewport.width}, table: faults`, page.faults, []);
    await page.close();
  }
}

// Clicking nodes: unify a then b, in the picture and in the table; then undo.
async function testPointing(browser, name, file, shots) {
  const page = await openLab(browser, file, "#n=6&seed=1");
  await (await page.$('[data-operation="unify"]')).click();
  let frame = await shownPage(page);
  await (await frame.$("#node-2")).click();
  expect(`${name}: picked a`, await page.$eval("#pointing", (p) => p.textContent),
    "unify 2: click node b (Esc to stop)");
  const marked = () => frame.evaluate(() => Array.from(document.querySelectorAll(".picked"),
    (element) => element.id || element.dataset.node));
  expect(`${name}: a's mark`, await marked(), ["node-2"]);
  await (await frame.$('td[data-node="4"]')).click();
  await page.waitForFunction(() => document.querySelectorAll("#history .entry").length === 2);
  expect(`${name}: no marks left once the line runs`, await marked(), []);
  expect(`${name}: the clicked unify`, await lastEntry(page),
    ["lab> unify 2 4", "root 4 (1 node) goes under root 2 (1 node); 5 groups\n"]);
  const shown = await frameShown(page);
  expect(`${name}: the clicked unify's first frame`, [shown.shown, shown.operation], [[2], "unify 2 4"]);
  await page.screenshot({ path: join(shots, `${name}-lab-unify.png`) });
  // The operation stays chosen: two more clicks unify again.
  frame = await shownPage(page);
  await (await frame.$("#node-4")).click();
  await (await frame.$("#node-5")).click();
  await page.waitForFunction(() => document.querySelectorAll("#history .entry").length === 3);
  expect(`${name}: unify again`, await lastEntry(page),
    ["lab> unify 4 5", "root 5 (1 node) goes under root 2 (2 nodes); 4 groups\n"]);
  await page.keyboard.press("Escape");
  await (await page.$('[data-line="undo"]')).click();
  await page.waitForFunction(() => document.querySelectorAll("#history .entry").length === 4);
  expect(`${name}: undo`, await lastEntry(page), ["lab> undo", "took back unify 4 5; 5 groups\n"]);
  await page.focus("#command");
  await page.keyboard.press("ArrowUp");
  expect(`${name}: clicked lines come back with ↑`,
    await page.$eval("#command", (input) => input.value), "undo");
  expect(`${name}: pointing: faults`, page.faults, []);
  await page.close();
}

// A session of 40 and one of 200 nodes, at 1280×800 and 390×844: after random, a unify and
// compress all, the frames of each line in view (on a narrow screen, the steps' tab shown and
// the page itself not scrolling), their focus in the picture's box, the marked nodes' labels at
// least 12 CSS pixels on screen, the panels in their places through the line's frames, no label
// of the picture meeting a node's circle or another label, and from 50 nodes on no picture more
// than three times as wide as tall.
async function testReadable(browser, name, file, shots) {
  for (const viewport of viewports) {
    for (const count of [40, 200]) {
      const where = `${name}: ${count} nodes at ${viewport.width}`;
      const page = await openLab(browser, file, `#n=${count}&seed=3`);
      await page.setViewport(viewport);
      for (const line of ["random", "unify 1 7", "compress all"]) {
        if (viewport.width < 500) await (await page.$("#tab-console")).click();
        const before = (await frameShown(page)).frames;
        await typeLine(page, line);
        const inView = await page.evaluate(() => {
          const frame = document.querySelector("#pages iframe");
          const at = frame.getBoundingClientRect();
          const picture = frame.contentDocument.getElementById("picture").getBoundingClientRect();
          return {
            pageScrolls: document.documentElement.scrollHeight > innerHeight,
            frameInView: at.top >= 0 && at.bottom <= innerHeight + 1 && at.height > 300,
            pictureInView: picture.top >= 0 && picture.bottom <= frame.clientHeight + 1 &&
              picture.height >= 200,
          };
        });
        expect(`${where}: after ${line}, the page and its picture`, inView,
          { pageScrolls: false, frameInView: true, pictureInView: true });
        // The embedded page, where it stacks its parts, keeps its stepping buttons and its
        // picture in view from Enter through every step of the line's frames.
        const steppingInView = () => page.evaluate(() => {
          const frame = document.querySelector("#pages iframe");
          const inner = frame.contentDocument;
          const within = (element) => {
            const at = element.getBoundingClientRect();
            return at.top >= -1 && at.bottom <= frame.clientHeight + 1;
          };
          return within(inner.getElementById("first")) && within(inner.getElementById("next")) &&
            within(inner.getElementById("picture"));
        });
        const outOfView = [];
        const frame = await shownPage(page);
        const { frames } = await frameShown(page);
        const [outOfBox, small, moved, crowded, flat] = [[], [], [], [], []];
        let tops = null;
        for (let k = before + 1; k <= frames; ++k) {
          if (k > before + 1) {
            await frame.evaluate(() => document.getElementById("next").click());
          }
          await new Promise((done) => setTimeout(done, 400));  // the picture's pan
          const read = await frame.evaluate(pictureReading);
          if (viewport.width >= 500 && !(await steppingInView())) outOfView.push(read.frame);
          if (!read.focusInBox) outOfBox.push(read.frame);
          if (read.smallest !== null && read.smallest < 12 - 0.01) {
            small.push(`${read.frame}: ${read.smallest.toFixed(1)} px`);
          }
          if (read.crowded.length > 0) {
            crowded.push(`${read.frame}: ${read.crowded.slice(0, 3).join(", ")}`);
          }
          if (read.extent.nodes >= 50 && read.extent.width > 3 * read.extent.height) {
            flat.push(`${read.frame}: ${read.extent.width} × ${read.extent.height}`);
          }
          tops ??= read.tops;
          if (JSON.stringify(tops) !== JSON.stringify(read.tops)) moved.push(`${read.frame}: ${read.tops}`);
        }
        expect(`${where}, ${line}: frames whose focus is out of the picture's box`, outOfBox, []);
        expect(`${where}, ${line}: frames with marked labels under 12 px`, small, []);
        expect(`${where}, ${line}: frames whose panels moved, from ${tops}`, moved, []);
        expect(`${where}, ${line}: frames with the stepping buttons or the picture out of view`,
          outOfView, []);
        expect(`${where}, ${line}: frames with labels that meet a node or another label`,
          crowded, []);
        expect(`${where}, ${line}: frames whose picture is more than three times as wide as tall`,
          flat, []);
        if (count === 200) {
          await page.screenshot({ path: join(shots,
            `${name}-lab-${line.split(" ")[0]}-${count}-${viewport.width}.png`) });
        }
      }
      expect(`${where}: faults`, page.faults, []);
      await page.close();
    }
  }
}

// Stepping the session's page, the address following it, and addresses that restore sessions.
async function testSteppingAndAddresses(browser, name, file, build) {
  const lines = ["unify 0 1", "find 1", "unify 2 1", "compress 2"];
  const fragment = "#n=6&seed=1&do=unify+0+1;find+1;unify+2+1;compress+2";
  const native = nativeLab(build, lines, ["6"]);
  const page = await openLab(browser, file, fragment + "&frame=3");
  expect(`${name}: restored results`, await results(page), native.out);
  expect(`${name}: restored frame`, (await frameShown(page)).shown, [3]);
  expect(`${name}: restored address`, await address(page), fragment + "&frame=3");
  const frame = await shownPage(page);
  await (await frame.$("#next")).click();
  await page.waitForFunction(() => location.hash.endsWith("&frame=4"));
  await frame.focus("body");
  await page.keyboard.press("End");
  const { frames } = await frameShown(page);
  await page.waitForFunction((n) => location.hash.endsWith(`&frame=${n}`), {}, frames);
  await page.keyboard.press("Home");
  await page.waitForFunction(() => location.hash.endsWith("&frame=1"));
  // Another frame of this session by its address.
  await page.evaluate((hash) => { location.hash = hash; }, fragment + "&frame=5");
  await new Promise((done) => setTimeout(done, 300));
  expect(`${name}: frame 5 by the address`, (await frameShown(page)).shown, [5]);
  // Another session by its address, at its first frame.
  await page.evaluate(() => { location.hash = "#n=4&seed=1&do=unify+1+3"; });
  await page.waitForFunction(() => location.hash === "#n=4&seed=1&do=unify+1+3&frame=1");
  expect(`${name}: another session`, await results(page),
    nativeLab(build, ["unify 1 3"], ["4"]).out);
  // A long session restored: its history holds its lines in order, its last one in view, and a
  // line typed after them comes last.
  const many = Array.from({ length: 150 }, (_, k) => (k % 3 === 2 ? `find ${k % 6}` :
    `unify ${k % 6} ${(k * 5 + 1) % 6}`));
  const longPage = await openLab(browser, file,
    "#n=6&seed=1&do=" + many.map((line) => line.split(" ").join("+")).join(";"));
  expect(`${name}: a long session's last entry in view`, await longPage.evaluate(() => {
    const history = document.getElementById("history").getBoundingClientRect();
    const last = [...document.querySelectorAll("#history .entry")].pop().getBoundingClientRect();
    return last.top >= history.top && last.bottom <= history.bottom + 1;
  }), true);
  await typeLine(longPage, "count");
  expect(`${name}: a long session's history`, await results(longPage),
    nativeLab(build, [...many, "count"], ["6"]).out);
  expect(`${name}: a long session's last entry`, (await lastEntry(longPage))[0], "lab> count");
  // A session with random links, in this browser's rand(), is the same session again.
  const randomFragment = "#n=20&seed=5&do=random;find+0;compress+0";
  const randomPage = await openLab(browser, file, randomFragment);
  const again = await openLab(browser, file, randomFragment);
  expect(`${name}: random links from the address`, await results(again), await results(randomPage));
  expect(`${name}: random links`, /linked at random; \d+ groups?\n/.test(await results(again)), true);
  for (const shown of [page, longPage, randomPage, again]) {
    expect(`${name}: addresses: faults`, shown.faults, []);
    await shown.close();
  }
}

// Text typed, where it lands: a refusal goes once a line runs; lines whose words hold
// + & ; % < come back from the address exactly; the live region takes a step's text as text;
// after `new` to another count, no cell of the page reads "undefined".
async function testTypedText(browser, name, file) {
  const page = await openLab(browser, file, "#n=6&seed=1");
  await page.$eval("#command", (input) => { input.value = ""; });
  await page.type("#command", "frob 2");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("refusal").textContent !== "");
  const lines = ["unify 0 1 # a+b & c;d 100%41", "svg a+b&c;d%41<i>.svg", "new 8", "unify 0 7"];
  for (const line of lines) await typeLine(page, line);
  expect(`${name}: a refusal gone after a line that runs`,
    await page.$eval("#refusal", (text) => text.textContent), "");
  const typed = (shown) => shown.evaluate(() => [...document.querySelectorAll("#history .entry .line")]
    .map((entry) => entry.textContent));
  const again = await openLab(browser, file, await address(page));
  expect(`${name}: lines restored from the address`, await typed(again), await typed(page));
  expect(`${name}: lines restored from the address`, await results(again), await results(page));
  const frame = await shownPage(page);
  const svgFrame = await frame.$$eval("[data-frame]", (frames) => frames.find((f) =>
    f.querySelector(".where").textContent.includes("svg "))?.dataset.frame);
  await page.evaluate((k) => { location.hash = location.hash.replace(/&frame=\d+$/, `&frame=${k}`); },
    svgFrame);
  await page.waitForFunction((k) => document.querySelector("#pages iframe").contentDocument
    .querySelector(`[data-frame="${k}"]`).hidden === false, {}, svgFrame);
  expect(`${name}: the live region as text`, await frame.$eval("#announce", (live) =>
    [live.childElementCount, live.textContent.includes("svg a+b&c;d%41<i>.svg")]), [0, true]);
  // Each frame from `new 8` on, with its marks.
  const { frames } = await frameShown(page);
  for (let k = Number(svgFrame) + 1; k <= frames; ++k) {
    await page.evaluate((n) => { location.hash = location.hash.replace(/&frame=\d+$/, `&frame=${n}`); }, k);
    await page.waitForFunction((n) => document.querySelector("#pages iframe").contentDocument
      .querySelector(`[data-frame="${n}"]`).hidden === false, {}, k);
    expect(`${name}: frame ${k}: no cell reads undefined`, await frame.evaluate(() =>
      [...document.querySelectorAll("body *:not(script):not(style)")]
        .filter((element) => element.children.length === 0 && element.textContent.includes("undefined"))
        .map((element) => element.outerHTML)), []);
  }
  for (const shown of [page, again]) {
    expect(`${name}: typed text: faults`, shown.faults, []);
    await shown.close();
  }
}

// A run saved, read by unionfind-view; runs opened by the picker and by a drop.
async function testFiles(browser, name, file, build) {
  const scratch = mkdtempSync(join(tmpdir(), "unionfind-lab-"));
  const page = await openLab(browser, file, "#n=12&seed=1&do=unify+1+6;unify+6+7;find+7");
  await (await page.$("#save-run")).click();
  await page.waitForFunction(() => window.downloads.length === 1);
  const [saved] = await downloads(page);
  expect(`${name}: the saved run's name`, saved.name, "run.txt");
  const nativeRun = join(scratch, "native-run.txt");
  nativeLab(build, ["unify 1 6", "unify 6 7", "find 7", `save ${nativeRun}`], ["12"]);
  expect(`${name}: the saved run is the native lab's`, saved.text, readFileSync(nativeRun, "utf8"));
  const runFile = join(scratch, "run.txt");
  writeFileSync(runFile, saved.text);
  const viewed = spawnSync(join(build, "unionfind-view"), [runFile], { encoding: "utf8" });
  expect(`${name}: unionfind-view reads the saved run`, [viewed.status, viewed.stderr], [0, ""]);
  expect(`${name}: unionfind-view draws its trees`, viewed.stdout.includes("12 nodes in 10 trees"), true);

  // The dialogue guide's example run, opened by the picker; a 3-node run, dropped.
  const example = join(scratch, "example.txt");
  writeFileSync(example, "printParents(node#:parent#): 0:9, 1:6, 2:5, 3:5, 4:4, 5:8, 6:7, 7:9, " +
    "8:10, 9:11, 10:10, 11:11, \n");
  await (await page.$("#run-file")).uploadFile(example);
  await page.waitForFunction(() => document.querySelectorAll("#history .entry").length === 6);
  expect(`${name}: a run opened`, await lastEntry(page),
    ["lab> load example.txt", "loaded 12 nodes in 3 groups from example.txt\n"]);
  await typeLine(page, "find 1");
  expect(`${name}: its forest`, await lastEntry(page), ["lab> find 1", "1 → 6 → 7 → 9 → 11 (4 steps)\n"]);
  await page.evaluate(() => {
    const dropped = new DataTransfer();
    dropped.items.add(new File(["printParents(node#:parent#): 0:2, 1:2, 2:2, \n"], "example.txt"));
    for (const type of ["dragover", "drop"]) {
      document.body.dispatchEvent(new DragEvent(type, { dataTransfer: dropped, bubbles: true,
        cancelable: true }));
    }
  });
  await page.waitForFunction(() => document.querySelectorAll("#history .entry").length === 8);
  expect(`${name}: a run dropped, under a name of its own`, await lastEntry(page),
    ["lab> load example-2.txt", "loaded 3 nodes in 1 group from example-2.txt\n"]);
  expect(`${name}: files: faults`, page.faults, []);
  await page.close();
  rmSync(scratch, { recursive: true, force: true });
}

// Past 2,000 nodes the lab keeps no page: the page says so and shows the lab's picture.
async function testPastTheLimits(browser, name, file, shots) {
  const limit =
    "unionfind-lab: the page is for sessions of at most 2000 nodes, and this one has had more";
  const page = await openLab(browser, file, "#seed=1");
  await typeLine(page, "new 100000");
  await typeLine(page, "unify 17 99999");
  expect(`${name}: no page, and why`, await page.evaluate(() => [
    document.getElementById("unpaged").hidden, document.getElementById("page-refusal").textContent,
    document.querySelectorAll("#pages iframe").length]), [false, limit, 0]);
  expect(`${name}: the address holds no frame`, await address(page), "#seed=1&do=new+100000;unify+17+99999");
  await (await page.$('[data-operation="find"]')).click();
  await (await page.$("#picture #node-99999")).click();
  await page.waitForFunction(() => document.querySelectorAll("#history .entry").length === 4);
  expect(`${name}: a node clicked in the picture`, await lastEntry(page),
    ["lab> find 99999", "99999 → 17 (1 step)\n"]);
  await page.screenshot({ path: join(shots, `${name}-lab-focus.png`) });
  await (await page.$("#save-page")).click();
  await page.waitForFunction(() => document.getElementById("refusal").textContent !== "");
  expect(`${name}: the page refused as the lab refuses it`,
    await page.$eval("#refusal", (text) => text.textContent), limit);
  expect(`${name}: limits: faults`, page.faults, []);
  await page.close();
}

// A realistic mix of `count` command lines on `nodes` nodes, the same every time: mostly
// unify and find, with connected, compress, count, size, undo and compress all among them.
function commandMix(count, nodes) {
  let seed = 12345;
  const next = (below) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor((seed / 2147483648) * below);
  };
  const lines = [];
  for (let i = 0; i < count; ++i) {
    const [a, b] = [next(nodes), next(nodes)];
    const pick = next(100);
    if (pick < 35) lines.push(`unify ${a} ${b}`);
    else if (pick < 55) lines.push(`find ${a}`);
    else if (pick < 65) lines.push(`connected ${a} ${b}`);
    else if (pick < 75) lines.push(`compress ${a}`);
    else if (pick < 83) lines.push("count");
    else if (pick < 88) lines.push(`size ${a}`);
    else if (pick < 97 && i > 0) lines.push("undo");
    else lines.push("compress all");
  }
  return lines;
}

const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// Times each line typed from Enter (the key event's own time, which counts a wait for the
// page's thread too): to its result in the history, to its frames (or, past the lab's limits
// for a page, its picture) shown, the page no longer busy, and to their being on screen: the
// display frame that shows them has been painted, when the next one starts. `each(k)` runs
// after line k.
async function timeLines(page, lines, each = async () => {}) {
  await page.evaluate(() => {
    window.times = { result: [], shown: [], painted: [] };
    let pressed = 0;
    document.getElementById("command").addEventListener("keydown", (event) => {
      if (event.key === "Enter") pressed = event.timeStamp;
    }, true);
    new MutationObserver(() => {
      window.times.result.push(performance.now() - pressed);
    }).observe(document.getElementById("history"), { childList: true, subtree: true });
    new MutationObserver(() => {
      if (document.getElementById("steps").hasAttribute("aria-busy")) return;
      const at = pressed;
      window.times.shown.push(performance.now() - at);
      requestAnimationFrame(() => requestAnimationFrame(() =>
        window.times.painted.push(performance.now() - at)));
    }).observe(document.getElementById("steps"), { attributes: true, attributeFilter: ["aria-busy"] });
  });
  for (const [k, line] of lines.entries()) {
    const count = await historyCount(page);
    await page.$eval("#command", (input, text) => { input.value = text; }, line);
    await page.focus("#command");
    await page.keyboard.press("Enter");
    await page.waitForFunction((n) => document.querySelectorAll("#history .entry").length > n &&
      !document.getElementById("steps").hasAttribute("aria-busy"), {}, count);
    await page.evaluate(() => new Promise((done) =>
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0)))));
    await each(k);
  }
  return page.evaluate(() => window.times);
}

// The page's size and start; then, at 1,000 nodes in headless Chromium, the time from Enter to
// a command's frames on screen in the session's page, at commands 10, 100 and 1,000; the JS heap
// after 500 commands; and the time to open the address of the 1,000 commands. Each against
// its target. Last, past the lab's limits for a page, at 100,000 nodes: the time from Enter to
// a command's result and to the picture of the forest shown in its place.
async function measure(browser, file) {
  console.log(`${file}: ${statSync(file).size} bytes`);
  const started = performance.now();
  const page = await openLab(browser, file, "#n=1000&seed=1");
  console.log(`started, with the page of 1,000 nodes shown, in ${(performance.now() - started).toFixed(0)} ms`);
  const lines = commandMix(1000, 1000);
  const cdp = await page.createCDPSession();
  let heap = null;
  const times = await timeLines(page, lines, async (k) => {
    if (k + 1 === 500) {
      await cdp.send("HeapProfiler.collectGarbage");
      heap = (await page.metrics()).JSHeapUsedSize;
    }
  });
  const frames = (await frameShown(page)).frames;
  const hash = await address(page);
  await page.close();
  const ms = (value) => `${value.toFixed(1)} ms`;
  const holds = (ok) => (ok ? "holds" : "DOES NOT HOLD");
  console.log(`${lines.length} commands of a mix at 1,000 nodes (${frames} frames), from Enter ` +
    "(median of the 10 commands up to each):");
  const at = {};
  for (const upTo of [10, 100, 1000]) {
    const of = (list) => median(list.slice(upTo - 10, upTo));
    at[upTo] = of(times.painted);
    console.log(`  command ${upTo}: result ${ms(of(times.result))}, frames shown ` +
      `${ms(of(times.shown))}, on screen ${ms(at[upTo])}; target ≤ 50 ms on screen: ` +
      holds(at[upTo] <= 50));
  }
  console.log(`  command 1,000 against command 10: ${(at[1000] / at[10]).toFixed(2)}×; target ` +
    `≤ 2×: ${holds(at[1000] <= 2 * at[10])}`);
  console.log(`  JS heap after 500 commands (after a collection): ` +
    `${(heap / 1048576).toFixed(1)} MB; target ≤ 300 MB: ${holds(heap <= 300 * 1048576)}`);
  const opening = performance.now();
  const reopened = await openLab(browser, file, hash.replace(/&frame=\d+$/, ""));
  const opened = performance.now() - opening;
  const restored = (await frameShown(reopened)).frames;
  await reopened.close();
  console.log(`opening the address of the ${lines.length} commands at 1,000 nodes (${restored} ` +
    `frames): ${ms(opened)}, the start included; target ≤ 2 s: ${holds(opened <= 2000)}`);
  const large = await openLab(browser, file, "#n=100000&seed=1");
  const mix = commandMix(100, 100000);
  const past = await timeLines(large, mix);
  await large.close();
  console.log(`${mix.length} commands of the mix at 100,000 nodes, past the limits for a page, ` +
    `from Enter (median; slowest): result ${ms(median(past.result))} (${ms(Math.max(...past.result))}), ` +
    `picture shown ${ms(median(past.shown))} (${ms(Math.max(...past.shown))}), ` +
    `on screen ${ms(median(past.painted))} (${ms(Math.max(...past.painted))})`);
}

async function run(argv) {
  if (argv[0] === "--measure") {
    const [chromium] = browsers();
    await withBrowser((userDataDir) => launch(chromium, userDataDir),
      (browser) => measure(browser, argv[1]));
    return;
  }
  if (argv.length !== 3) {
    console.error("usage: node lab.test.mjs PAGE NATIVE_BUILD SCREENSHOT_DIR\n" +
      "       node lab.test.mjs --measure PAGE");
    process.exitCode = 2;
    return;
  }
  const [file, build, shots] = argv;
  for (const found of browsers()) {
    await withBrowser((userDataDir) => launch(found, userDataDir), async (browser) => {
      try {
        await testTyped(browser, found.name, file, build, shots);
        await testPlot(browser, found.name, file, build, shots);
        await testPointing(browser, found.name, file, shots);
        await testLivePage(browser, found.name, file, build, shots);
        await testSteppingAndAddresses(browser, found.name, file, build);
        await testTypedText(browser, found.name, file);
        await testGrowingTrees(browser, found.name, file);
        await testLiveCaption(browser, found.name, file);
        await testSplitTable(browser, found.name, file);
        await testFiles(browser, found.name, file, build);
        await testPastTheLimits(browser, found.name, file, shots);
        await testReadable(browser, found.name, file, shots);
      } catch (error) {
        fail(`${found.name}: ${error.stack ?? error}`);
      }
    });
  }
  sayHowChecksWent("lab browser test");
}

await runChecks(run);
