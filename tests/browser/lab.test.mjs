// The lab in the browser, unionfind-lab.html, in headless Chromium and Firefox.
//
//   node lab.test.mjs PAGE NATIVE_BUILD SCREENSHOT_DIR
//       opens PAGE from disk; types command lines and compares the results and refusals with
//       those of NATIVE_BUILD/unionfind-lab on the same script, byte for byte; clicks nodes to
//       unify them, and undoes; steps the session's page; restores sessions from addresses;
//       saves a run (read back by NATIVE_BUILD/unionfind-view) and the session's page (equal to
//       the native lab's); opens run files with the picker and by a drop; goes past the lab's
//       limits for a page. Any console error, page error or request for anything but the page
//       fails it. Saves screenshots in SCREENSHOT_DIR.
//   node lab.test.mjs --measure PAGE
//       prints the page's size, how long it takes to start, and how long a command takes from
//       Enter to its result in the history at 1,000 nodes.

import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browsers, launch, open } from "./browsers.mjs";

let failures = 0;
function expect(what, got, wanted) {
  const same = JSON.stringify(got) === JSON.stringify(wanted);
  if (!same) {
    failures += 1;
    console.error(`FAIL ${what}: got ${JSON.stringify(got)}, wanted ${JSON.stringify(wanted)}`);
  }
  return same;
}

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

const historyCount = (page) => page.evaluate(() => document.querySelectorAll("#history > li").length);

// What the history holds: the text of every result, in order, the opening's first.
const results = (page) => page.evaluate(() => [...document.querySelectorAll("#history > li")]
  .map((entry) => entry.querySelector(".result")?.textContent ?? "").join(""));

const lastEntry = (page) => page.evaluate(() => {
  const entry = [...document.querySelectorAll("#history > li")].pop();
  return [entry.querySelector(".line")?.textContent ?? "", entry.querySelector(".result")?.textContent ?? ""];
});

// Types `line` and Enter; waits for its entry in the history, or for `refusal` beside the line.
async function typeLine(page, line, refusal = undefined) {
  const count = await historyCount(page);
  await page.$eval("#command", (input) => { input.value = ""; });
  await page.type("#command", line);
  await page.keyboard.press("Enter");
  if (refusal === undefined) {
    await page.waitForFunction((n) => document.querySelectorAll("#history > li").length > n, {}, count);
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

// Clicking nodes: unify a then b, in the picture and in the table; then undo.
async function testPointing(browser, name, file, shots) {
  const page = await openLab(browser, file, "#n=6&seed=1");
  await (await page.$('[data-operation="unify"]')).click();
  let frame = await shownPage(page);
  await (await frame.$("#node-2")).click();
  expect(`${name}: picked a`, await page.$eval("#pointing", (p) => p.textContent),
    "unify 2: click node b (Esc to stop)");
  await (await frame.$('td[data-node="4"]')).click();
  await page.waitForFunction(() => document.querySelectorAll("#history > li").length === 2);
  expect(`${name}: the clicked unify`, await lastEntry(page),
    ["lab> unify 2 4", "root 4 (1 node) goes under root 2 (1 node); 5 groups\n"]);
  const shown = await frameShown(page);
  expect(`${name}: the clicked unify's first frame`, [shown.shown, shown.operation], [[2], "unify 2 4"]);
  await page.screenshot({ path: join(shots, `${name}-lab-unify.png`) });
  // The operation stays chosen: two more clicks unify again.
  frame = await shownPage(page);
  await (await frame.$("#node-4")).click();
  await (await frame.$("#node-5")).click();
  await page.waitForFunction(() => document.querySelectorAll("#history > li").length === 3);
  expect(`${name}: unify again`, await lastEntry(page),
    ["lab> unify 4 5", "root 5 (1 node) goes under root 2 (2 nodes); 4 groups\n"]);
  await page.keyboard.press("Escape");
  await (await page.$('[data-line="undo"]')).click();
  await page.waitForFunction(() => document.querySelectorAll("#history > li").length === 4);
  expect(`${name}: undo`, await lastEntry(page), ["lab> undo", "took back unify 4 5; 5 groups\n"]);
  await page.focus("#command");
  await page.keyboard.press("ArrowUp");
  expect(`${name}: clicked lines come back with ↑`,
    await page.$eval("#command", (input) => input.value), "undo");
  expect(`${name}: pointing: faults`, page.faults, []);
  await page.close();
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
  // A session with random links, in this browser's rand(), is the same session again.
  const randomFragment = "#n=20&seed=5&do=random;find+0;compress+0";
  const randomPage = await openLab(browser, file, randomFragment);
  const again = await openLab(browser, file, randomFragment);
  expect(`${name}: random links from the address`, await results(again), await results(randomPage));
  expect(`${name}: random links`, /linked at random; \d+ groups?\n/.test(await results(again)), true);
  for (const shown of [page, randomPage, again]) {
    expect(`${name}: addresses: faults`, shown.faults, []);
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

  // The README's example run, opened by the picker; a 3-node run, dropped.
  const example = join(scratch, "example.txt");
  writeFileSync(example, "printParents(node#:parent#): 0:9, 1:6, 2:5, 3:5, 4:4, 5:8, 6:7, 7:9, " +
    "8:10, 9:11, 10:10, 11:11, \n");
  await (await page.$("#run-file")).uploadFile(example);
  await page.waitForFunction(() => document.querySelectorAll("#history > li").length === 6);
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
  await page.waitForFunction(() => document.querySelectorAll("#history > li").length === 8);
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
  await page.waitForFunction(() => document.querySelectorAll("#history > li").length === 4);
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

// Page size, start, and the time from Enter to the result in the history at 1,000 nodes.
async function measure(browser, file) {
  console.log(`${file}: ${statSync(file).size} bytes`);
  const started = performance.now();
  const page = await openLab(browser, file, "#n=1000&seed=1");
  console.log(`started, with the page of 1,000 nodes shown, in ${(performance.now() - started).toFixed(0)} ms`);
  // For each line: from Enter to its result in the history, to the start of the display frame
  // that paints it, and to the session's page shown with the line's frames.
  await page.evaluate(() => {
    window.times = { result: [], painted: [], page: [] };
    let pressed = 0;
    document.getElementById("command").addEventListener("keydown", (event) => {
      if (event.key === "Enter") pressed = performance.now();
    }, true);
    new MutationObserver(() => {
      window.times.result.push(performance.now() - pressed);
      requestAnimationFrame(() => window.times.painted.push(performance.now() - pressed));
    }).observe(document.getElementById("history"), { childList: true });
    new MutationObserver(() => {
      if (!document.getElementById("steps").hasAttribute("aria-busy")) {
        window.times.page.push(performance.now() - pressed);
      }
    }).observe(document.getElementById("steps"), { attributes: true, attributeFilter: ["aria-busy"] });
  });
  const lines = [];
  for (let i = 0; i < 20; ++i) {
    lines.push(`unify ${(i * 37) % 1000} ${(i * 91 + 5) % 1000}`, `find ${(i * 53) % 1000}`);
  }
  for (const line of lines) await typeLine(page, line);
  const times = await page.evaluate(() => window.times);
  const said = (list) => {
    const sorted = [...list].sort((a, b) => a - b);
    return `${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms (median; the first ` +
      `${list[0].toFixed(1)} ms, the last ${list[list.length - 1].toFixed(1)} ms, the slowest ` +
      `${sorted[sorted.length - 1].toFixed(1)} ms)`;
  };
  console.log(`${lines.length} commands at 1,000 nodes, from Enter:`);
  console.log(`  to the result in the history: ${said(times.result)}`);
  console.log(`  to the display frame that shows it: ${said(times.painted)}`);
  console.log(`  to the session's page shown at the command's frames: ${said(times.page)}`);
  await page.close();
}

async function run(argv) {
  if (argv[0] === "--measure") {
    const [chromium] = browsers();
    const userDataDir = mkdtempSync(join(tmpdir(), "unionfind-lab-"));
    const browser = await launch(chromium, userDataDir);
    try {
      await measure(browser, argv[1]);
    } finally {
      await browser.close();
      rmSync(userDataDir, { recursive: true, force: true });
    }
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
    const userDataDir = mkdtempSync(join(tmpdir(), "unionfind-lab-"));
    const browser = await launch(found, userDataDir);
    try {
      await testTyped(browser, found.name, file, build, shots);
      await testPointing(browser, found.name, file, shots);
      await testSteppingAndAddresses(browser, found.name, file, build);
      await testFiles(browser, found.name, file, build);
      await testPastTheLimits(browser, found.name, file, shots);
    } catch (error) {
      failures += 1;
      console.error(`FAIL ${found.name}: ${error.stack ?? error}`);
    } finally {
      await browser.close();
      rmSync(userDataDir, { recursive: true, force: true });
    }
  }
  console.log(failures === 0 ? "lab browser test: passed" : `lab browser test: ${failures} failed`);
}

try {
  await run(process.argv.slice(2));
} catch (error) {
  failures += 1;
  console.error(`FAIL ${error.stack ?? error}`);
}
if (failures > 0) process.exitCode = 1;
