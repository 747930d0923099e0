// The guides' two screenshots, in Chromium at 1280×800: the step-through page of the session
// that the step-through guide writes, at compress 3's repointing, and the lab in the browser
// after a few typed lines, a refused one and unify chosen for pointing.
// Usage: node docs-pictures.mjs SESSION_PAGE LAB_PAGE OUTPUT_DIRECTORY
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browsers, launch, open } from "./browsers.mjs";

const [sessionPage, labPage, output] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), "docs-pictures-"));
const browser = await launch(browsers()[0], profile);
const settle = () => new Promise((done) => setTimeout(done, 1000));

// The frame where compress 3 points 3 at the root: the one whose narration names parents[3].
const first = await open(browser, sessionPage);
const frame = await first.evaluate(() => [...document.querySelectorAll("[data-frame]")]
  .find((f) => f.textContent.includes("parents[3]: 2 → 0")).dataset.frame);
await first.close();
const session = await open(browser, sessionPage, `#frame=${frame}`);
await session.setViewport({ width: 1280, height: 800 });
await settle();
await session.screenshot({ path: join(output, "step-through.png") });

const lab = await open(browser, labPage, "#n=8");
await lab.setViewport({ width: 1280, height: 800 });
await lab.waitForFunction(() => !document.getElementById("command").disabled);
for (const line of ["unify 0 1", "unify 2 3", "unify 0 2", "unify 4 5", "find 3", "find 9"]) {
  await lab.$eval("#command", (input) => { input.value = ""; });
  await lab.type("#command", line);
  await lab.keyboard.press("Enter");
  await settle();
}
await (await lab.$('[data-operation="unify"]')).click();
await settle();
await lab.screenshot({ path: join(output, "lab-in-browser.png") });

await browser.close();
rmSync(profile, { recursive: true, force: true });
