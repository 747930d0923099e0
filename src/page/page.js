// The step-through page's behaviour: it shows one frame at a time and turns the frame's marks
// into classes of the picture's nodes and links and of the table's cells; it computes nothing
// about the forest.
"use strict";
// Shows the page's frames one at a time. Every fact about the forest (the tables, the marks, the
// texts, the code lines, the answers of predict mode) is in the page as the program wrote it;
// this script only shows it: it turns a frame's marks into classes, moves the nodes that moved,
// shows the code line and the question, and builds the handout for printing.
//
// A live page (the program's writeLivePage) holds no states and gains frames as they come. The
// element of the frame that holds it carries livePage: {state(k), the HTML of state k's
// picture and table, which the page asks for when it shows a frame over it; openAt, the frame
// to open at; shown(number), told the number of each frame the page shows}; and the page that
// holds it adds frames with stepThrough.addFrames and shows one with stepThrough.show.
(() => {
  const $ = (id) => document.getElementById(id);
  const svgNamespace = "http://www.w3.org/2000/svg";
  const frames = Array.from(document.querySelectorAll("#frames > [data-frame]"));
  const states = Array.from(document.querySelectorAll("#states > template"));
  const live = window.frameElement?.livePage ?? null;
  const listings = new Map(Array.from(document.querySelectorAll("#listings > pre"),
    (listing) => [listing.dataset.function, listing]));
  const picture = $("picture"), table = $("table"), code = $("code");
  const caption = $("picture-caption");
  const tableBox = table.parentElement;
  const slider = $("slider"), speed = $("speed"), position = $("position"), announce = $("announce");
  const first = $("first"), previous = $("previous"), next = $("next"), last = $("last");
  const play = $("play");
  const predictMode = $("predict-mode"), predictBox = $("predict"), question = $("question");
  const verdict = $("verdict"), score = $("score"), guessForm = $("guess-form"), guess = $("guess");
  let chapters = Number($("frames").dataset.chapters);
  const chapterName = $("frames").dataset.chapterName;
  const reducedMotion = matchMedia("(prefers-reduced-motion: reduce)");
  const moveTime = 300;
  let shown = -1;
  let shownState = -1;
  let shownView = null;
  let unmark = [];
  let timer = null;
  const answers = new Map();  // by frame index: whether the prediction there was right
  let verdictAt = -1;         // the frame that shows the verdict on the last answer

  // The picture and table of state `index`: its template's, or for a live page, drawn by the
  // program when asked for, which is then the caller's own and needs no copy.
  const ownContent = (index) => !states[index];
  function stateContent(index) {
    if (states[index]) return states[index].content;
    const drawn = document.createElement("template");
    drawn.innerHTML = live.state(index);
    return drawn.content;
  }

  const numbers = (list) => (list ? list.split(" ").map(Number) : []);
  const textOf = (element, selector) => element.querySelector(selector)?.textContent ?? "";
  const frameNumber = (index) => Number(frames[index].dataset.frame);

  function hiddenText(text) {
    const span = document.createElement("span");
    span.className = "visually-hidden";
    span.textContent = text;
    return span;
  }

  function svgElement(name, attributes) {
    const element = document.createElementNS(svgNamespace, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    return element;
  }

  // A picture and a table of one state, with their nodes, links and cells by number.
  function viewOf(svg, cells) {
    const byNumber = (elements, number) => new Map(Array.from(elements,
      (element) => [number(element), element]));
    return {
      svg,
      nodes: byNumber(svg.querySelectorAll('[id^="node-"]'), (node) => Number(node.id.slice(5))),
      links: byNumber(svg.querySelectorAll('[id^="link-"]'), (link) => Number(link.id.slice(5))),
      cells: byNumber(cells.querySelectorAll("td[data-node]"), (cell) => Number(cell.dataset.node)),
    };
  }

  // Marks the nodes, links and cells that `frame` names in `view` (a picture and a table of
  // its state), and returns the functions that take the marks off again.
  function markView(frame, view) {
    const undo = [];
    const svg = view.svg;
    const node = (k) => view.nodes.get(k);
    const link = (k) => view.links.get(k);
    const cell = (k) => view.cells.get(k);
    const addClass = (element, kind) => {
      if (!element) return;
      element.classList.add(kind);
      undo.push(() => element.classList.remove(kind));
    };
    const addText = (element, text) => {
      if (!element) return;
      const span = hiddenText(text);
      element.append(span);
      undo.push(() => span.remove());
    };
    // Node k's entry as `kind` in the table, and its link in the picture; returns the entry.
    const markEntry = (k, kind) => {
      addClass(link(k), kind);
      addClass(cell(k), kind);
      return cell(k);
    };
    // The entry's old parent, struck through, before the parent it has now.
    const strikeOut = (entry, parent) => {
      const old = document.createElement("del");
      old.textContent = String(parent);
      entry.prepend(old, " ");
      undo.push(() => {
        old.nextSibling.remove();
        old.remove();
      });
    };
    const walked = numbers(frame.dataset.walked);
    const asked = numbers(frame.dataset.asked);
    const changed = numbers(frame.dataset.changed);
    const was = numbers(frame.dataset.was);
    const current = numbers(frame.dataset.current);
    // Node k as `kind` in the picture and the table, said in words in its cell.
    const markNode = (k, kind, words) => {
      addClass(node(k), kind);
      addClass(cell(k), kind);
      addText(cell(k), words);
    };
    for (const k of walked) {
      markNode(k, "walk", " (on the walk)");
      addClass(link(k), "walk");
    }
    for (const k of asked) markNode(k, "asked", " (asked)");
    // The link that a unify made: the root's entry, its own parent before, struck through.
    for (const k of numbers(frame.dataset.linked)) {
      const entry = markEntry(k, "new-link");
      if (!entry) continue;
      strikeOut(entry, k);
      addText(entry, ` (new link, was ${k})`);
    }
    // The old links that the picture holds for this frame; the others the page draws itself.
    const oldLinks = new Set(numbers(frame.dataset.oldLinks));
    for (const k of oldLinks) addClass(svg.querySelector(`[id="old-link-${k}"]`), "shown");
    changed.forEach((k, i) => {
      addClass(node(k), "changed");
      const entry = markEntry(k, "changed");
      if (!entry) return;
      if (i < was.length) {
        // The old parent struck through before the new one, and an old link in the picture.
        strikeOut(entry, was[i]);
        addText(entry, ` (changed, was ${was[i]})`);
        if (!oldLinks.has(k) || !svg.querySelector(`[id="old-link-${k}"]`)) {
          drawOldLink(svg, node(k), node(was[i]), undo);
        }
      } else {
        addText(entry, " (changed)");
      }
    });
    for (const k of current) {
      const entry = cell(k);
      if (entry) {
        entry.classList.add("current");
        entry.setAttribute("aria-current", "true");
        undo.push(() => {
          entry.classList.remove("current");
          entry.removeAttribute("aria-current");
        });
        addText(entry, " (the step is here)");
      }
      const circle = node(k);
      if (circle) {
        const ring = svgElement("circle", { class: "current-ring", cx: circle.getAttribute("cx"),
          cy: circle.getAttribute("cy"), r: Number(circle.getAttribute("r")) + 6 });
        circle.before(ring);  // under the node, so that the node's number still follows it
        undo.push(() => ring.remove());
      }
    }
    return undo;
  }

  // A dotted elbow from a node to the parent it had before the step, under the nodes: up from
  // the node, across, and to the old parent's bottom, or its top when it is not above.
  function drawOldLink(svg, from, to, undo) {
    if (!from || !to || from === to) return;
    const [x, y, px, py] = [from.getAttribute("cx"), from.getAttribute("cy"),
      to.getAttribute("cx"), to.getAttribute("cy")].map(Number);
    const r = Number(from.getAttribute("r"));
    const above = py < y - r;
    const bar = above ? (y + py) / 2 : Math.min(y, py) - r - 14;
    const line = svgElement("path", { class: "old-link",
      d: `M${x} ${y - r} V${bar} H${px} V${above ? py + r : py - r}` });
    const links = svg.querySelector(".links") ?? svg;
    links.prepend(line);
    undo.push(() => line.remove());
  }

  // Where each node and link of the shown picture is.
  function placesIn(container) {
    const places = new Map();
    for (const element of container.querySelectorAll('[id^="node-"], [id^="link-"]')) {
      places.set(element.id, element.tagName === "circle"
        ? [Number(element.getAttribute("cx")), Number(element.getAttribute("cy"))]
        : element.getAttribute("d"));
    }
    return places;
  }

  // Moves the nodes and links of the new picture from where they were in the old one, so that
  // the eye can follow them; new ones fade in. Nothing moves under prefers-reduced-motion.
  function animateFrom(before, sameWidth) {
    if (reducedMotion.matches || !sameWidth) return;
    const options = { duration: moveTime, easing: "ease-in-out" };
    for (const element of picture.querySelectorAll('[id^="node-"], [id^="link-"]')) {
      const old = before.get(element.id);
      if (old === undefined) {
        element.animate([{ opacity: 0 }, { opacity: 1 }], options);
      } else if (element.tagName === "circle") {
        const [dx, dy] = [old[0] - Number(element.getAttribute("cx")),
          old[1] - Number(element.getAttribute("cy"))];
        if (dx === 0 && dy === 0) continue;
        const moves = [{ transform: `translate(${dx}px, ${dy}px)` }, { transform: "none" }];
        element.animate(moves, options);
        element.nextElementSibling?.animate(moves, options);  // its number
      } else if (old !== element.getAttribute("d")) {
        element.animate([{ d: `path("${old}")` }, { d: `path("${element.getAttribute("d")}")` }],
          options);
      }
    }
  }

  // Splits the rows of the table `cells`, each a run of entries under their numbers, into
  // shorter runs when it is wider than its box, so that its heading and its cells stay within
  // the page. The length of the runs is kept for the tables of the states shown next.
  function fitRows(cells) {
    const room = table.clientWidth;
    const bodies = cells.tBodies;
    if (cells.offsetWidth <= room || bodies.length === 0) return;
    const perRow = bodies[0].rows[1].cells.length;
    const fewer = Math.max(1, Math.floor(perRow * room / cells.offsetWidth) - 1);
    if (fewer >= perRow) return;
    splitRows(cells, fewer);
    entriesPerRow = fewer;
  }
  let entriesPerRow = null;  // the entries in a row of the table shown, when fitRows split it

  // Splits the rows of the table `cells` into runs of `fewer` entries, each a body of its own.
  // Cost: O(its entries).
  function splitRows(cells, fewer) {
    const bodies = cells.tBodies;
    const heads = Array.from(bodies[0].querySelectorAll('th[scope="row"]'));
    const labels = Array.from(cells.querySelectorAll('th[scope="col"]'));
    const entries = Array.from(cells.querySelectorAll("td[data-node]"));
    const rows = [];
    for (let from = 0; from < entries.length; from += fewer) {
      const body = document.createElement("tbody");
      const [top, bottom] = [body.insertRow(), body.insertRow()];
      top.append(heads[0].cloneNode(true), ...labels.slice(from, from + fewer));
      bottom.append(heads[1].cloneNode(true), ...entries.slice(from, from + fewer));
      rows.push(body);
    }
    for (const body of Array.from(bodies)) body.remove();
    cells.append(...rows);
  }

  // A box narrowed (a scroll bar that came, a window made narrower) splits them again, after
  // the observer's turn, whose sizes the split changes; the next state's table is split anew
  // for the box as it is.
  new ResizeObserver(() => requestAnimationFrame(() => {
    entriesPerRow = null;
    if (table.firstElementChild) fitRows(table.firstElementChild);
  })).observe(table);

  // Makes `old`, a node on show, equal to `now`, a new one, changing only what differs, so that
  // the browser styles and lays out again only the changed parts of a large picture or table.
  // The children that differ between the equal ones at the start and at the end of a list are
  // made equal pair by pair; the rest of them are taken out or put in.
  function update(old, now) {
    if (old.isEqualNode(now)) return;
    if (old.nodeType === Node.TEXT_NODE && now.nodeType === Node.TEXT_NODE) {
      old.data = now.data;
      return;
    }
    if (old.nodeType !== Node.ELEMENT_NODE || old.nodeName !== now.nodeName) {
      old.replaceWith(now);
      return;
    }
    for (const { name } of Array.from(old.attributes)) {
      if (!now.hasAttribute(name)) old.removeAttribute(name);
    }
    for (const { name, value } of now.attributes) {
      if (old.getAttribute(name) !== value) old.setAttribute(name, value);
    }
    const was = Array.from(old.childNodes);
    const is = Array.from(now.childNodes);
    let start = 0;
    while (start < was.length && start < is.length && was[start].isEqualNode(is[start])) ++start;
    let [wasEnd, isEnd] = [was.length, is.length];
    while (wasEnd > start && isEnd > start && was[wasEnd - 1].isEqualNode(is[isEnd - 1])) {
      --wasEnd;
      --isEnd;
    }
    const paired = start + Math.min(wasEnd - start, isEnd - start);
    for (let i = start; i < paired; ++i) update(was[i], is[i]);
    for (let i = paired; i < wasEnd; ++i) was[i].remove();
    const kept = was[wasEnd] ?? null;
    for (let i = paired; i < isEnd; ++i) old.insertBefore(is[i], kept);
  }

  // Writes the picture's caption, line by line, under the picture, where it wraps within the
  // box whatever the zoom; the picture's own lines of it are hidden.
  function showCaption(lines) {
    const shownLines = Array.from(caption.children, (line) => line.textContent);
    if (shownLines.join("\n") === lines.join("\n")) return;
    caption.replaceChildren(...lines.map((text) => {
      const line = document.createElement("p");
      line.textContent = text;
      return line;
    }));
  }

  // Shows state `index`: the shown picture and table are updated to its own, with the marks of
  // the frame shown before taken off.
  function showState(index) {
    if (index === shownState) return;
    for (const undo of unmark) undo();
    unmark = [];
    const oldSvg = picture.querySelector("svg");
    const oldExtent = oldSvg?.dataset.extent;
    const before = placesIn(picture);
    const content = stateContent(index);
    const copy = (element) => (ownContent(index) ? element : element.cloneNode(true));
    const svg = copy(content.querySelector("svg"));
    svg.setAttribute("role", "img");
    svg.setAttribute("preserveAspectRatio", "xMinYMin meet");
    svg.dataset.extent = svg.getAttribute("viewBox");
    const cells = copy(content.querySelector("table"));
    const oldCells = table.querySelector("table");
    // Split as the table shown is, so that only the entries that differ change.
    if (oldCells && entriesPerRow !== null && cells.tBodies.length > 0) {
      splitRows(cells, entriesPerRow);
    }
    // The view shown stays, for applySight to move, so that the picture's size and place do
    // not change in between.
    if (oldSvg && sight !== null) {
      for (const name of ["width", "height", "viewBox", "style"]) {
        if (oldSvg.hasAttribute(name)) svg.setAttribute(name, oldSvg.getAttribute(name));
      }
    }
    if (oldSvg) update(oldSvg, svg);
    else picture.replaceChildren(svg);
    showCaption(Array.from(picture.querySelectorAll("svg .caption"), (line) => line.textContent));
    if (oldCells) update(oldCells, cells);
    else table.replaceChildren(cells);
    shownView = viewOf(picture.querySelector("svg"), table.querySelector("table"));
    shownState = index;
    if (sight !== null) applySight(bounded(sight));
    // Pictures of one run share their width; their heights follow their trees.
    const widthOf = (extent) => extent?.split(" ")[2];
    if (oldSvg) animateFrom(before, widthOf(oldExtent) === widthOf(svg.dataset.extent));
  }

  // --- The picture's view: what part of the picture its box shows, and at what scale ----------
  //
  // The picture is drawn whole, and its box shows a part of it, the view: a scale (CSS pixels
  // for a unit of the picture) and the picture's point at the box's top left. A frame opens on
  // what it marks at a scale where the labels are readable, or on the whole picture when that
  // fits at such a scale; the wheel, a pinch, a drag, the keys +, − and 0 and the zoom buttons
  // change the view, and the view then keeps its scale from frame to frame and only pans to
  // keep the step's node in view.
  const readable = 1;  // the scale of the picture's own size, where its labels are 12 px
  const [zoomLeast, zoomMost, zoomStep] = [0.05, 4, 1.25];
  let sight = null;    // the view shown: {x, y, scale}
  let aim = null;      // the view shown at the end of the pan under way, or else sight
  let zoomed = false;  // whether the learner chose the scale
  let panning = null;  // the animation of a pan under way

  // The picture's own extent, [width, height], in its units.
  const extentOf = (svg) => svg.dataset.extent.split(" ").slice(2).map(Number);
  // The box's size, [width, height] in CSS pixels, as its observer last saw it (before that,
  // as laid out now): reading it in the middle of a step's changes lays nothing out.
  let boxSeen = null;
  const boxSize = () => boxSeen ?? [picture.clientWidth, picture.clientHeight];
  // The scale at which the whole picture fits its box, at most twice its own size.
  function wholeScale() {
    const [width, height] = extentOf(shownView.svg);
    const [boxWidth, boxHeight] = boxSize();
    return Math.min(2, boxWidth / width, boxHeight / height);
  }

  // The view `wanted` made to show the picture well: the scale within the zoom's bounds, and
  // the picture kept in the box, centred across where it is narrower and at the top where it
  // is lower.
  function bounded(wanted) {
    const [width, height] = extentOf(shownView.svg);
    const [boxWidth, boxHeight] = boxSize();
    const scale = Math.min(zoomMost, Math.max(zoomLeast, wanted.scale));
    const [seenWidth, seenHeight] = [boxWidth / scale, boxHeight / scale];
    const x = seenWidth >= width ? (width - seenWidth) / 2
      : Math.max(0, Math.min(width - seenWidth, wanted.x));
    const y = seenHeight >= height ? 0 : Math.max(0, Math.min(height - seenHeight, wanted.y));
    return { x, y, scale };
  }

  // Shows the view `to` at once. The picture is laid out whole, at the scale `drawnScale`, and
  // the view is a transform of it: a pan only moves the picture, which the browser neither lays
  // out nor styles again, and a zoom under way scales it until it ends, when the picture is
  // laid out at the new scale. The picture's laid-out size only grows, by chunks, while the
  // scale holds, since the browser lays every label out again for a new size: a state whose
  // trees are taller then costs no more than one that keeps their height.
  function applySight(to, drawnScale = to.scale) {
    sight = to;
    const svg = shownView?.svg;
    if (!svg) return;
    const chunk = 512;
    const fitted = extentOf(svg).map((length) => Math.ceil(length / chunk) * chunk);
    if (drawnScale !== laidOut.scale) laidOut = { scale: drawnScale, size: fitted };
    else laidOut.size = laidOut.size.map((length, i) => Math.max(length, fitted[i]));
    const [width, height] = laidOut.size;
    const box = `0 0 ${width} ${height}`;
    if (svg.getAttribute("viewBox") !== box) svg.setAttribute("viewBox", box);
    const [w, h] = [width, height]
      .map((length) => String(Number((length * drawnScale).toFixed(2))));
    if (svg.getAttribute("width") !== w) svg.setAttribute("width", w);
    if (svg.getAttribute("height") !== h) svg.setAttribute("height", h);
    const factor = to.scale / drawnScale;
    const transform = `translate(${-to.x * to.scale}px, ${-to.y * to.scale}px)` +
      (Math.abs(factor - 1) > 1e-6 ? ` scale(${factor})` : "");
    if (svg.style.transform !== transform) svg.style.transform = transform;
  }
  let laidOut = { scale: null, size: [0, 0] };  // the scale and size, in units, laid out

  // Moves the view to `to`, in an animation of moveTime from the view shown when `smoothly`
  // and motion is welcome.
  function moveSight(to, smoothly) {
    if (panning !== null) cancelAnimationFrame(panning);
    panning = null;
    const from = sight;
    aim = to;
    const still = from !== null && ["x", "y", "scale"].every((key) => from[key] === to[key]);
    if (!smoothly || from === null || still || reducedMotion.matches) {
      applySight(to);
      return;
    }
    // The pan starts at the display frame that first shows it, which then paints the view
    // shown: the frame that shows a step's changes does not lay the picture out again too.
    let started = null;
    const stepOf = (now) => {
      started ??= now;
      const t = Math.min(1, (now - started) / moveTime);
      const eased = t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
      const between = (key) => from[key] + (to[key] - from[key]) * eased;
      applySight({ x: between("x"), y: between("y"), scale: between("scale") },
        t < 1 ? from.scale : to.scale);
      panning = t < 1 ? requestAnimationFrame(stepOf) : null;
    };
    panning = requestAnimationFrame(stepOf);
  }

  // The box of the picture's nodes `numbers` and what is written beside them, in its units,
  // or null for none.
  function boxOf(numbers) {
    let box = null;
    for (const k of numbers) {
      const circle = shownView.nodes.get(k);
      if (!circle) continue;
      const [x, y, r] = ["cx", "cy", "r"].map((name) => Number(circle.getAttribute(name)));
      const margin = r + 30;  // the ring of the step, the old parent's "was P", a find's label
      const [left, top, right, bottom] = [x - margin, y - margin, x + margin, y + margin];
      box = box === null ? { left, top, right, bottom } : { left: Math.min(box.left, left),
        top: Math.min(box.top, top), right: Math.max(box.right, right),
        bottom: Math.max(box.bottom, bottom) };
    }
    return box;
  }

  // Whether the box `box` (in the picture's units) is in the view `at` of the box's size.
  function inSight(box, at) {
    const [boxWidth, boxHeight] = boxSize();
    return box.left >= at.x && box.top >= at.y && box.right <= at.x + boxWidth / at.scale &&
      box.bottom <= at.y + boxHeight / at.scale;
  }

  // The view `at` moved, as little as it takes, to hold `box`, or centred on it when it is
  // out of view.
  function centredOn(box, at) {
    const [boxWidth, boxHeight] = boxSize();
    const [seenWidth, seenHeight] = [boxWidth / at.scale, boxHeight / at.scale];
    return bounded({ scale: at.scale, x: (box.left + box.right - seenWidth) / 2,
      y: (box.top + box.bottom - seenHeight) / 2 });
  }

  // The view the frame asks for: the scale the learner chose, or the whole picture when it
  // fits at a readable scale, or else the readable scale; then panned as little as it takes
  // to show what the frame marks, or, when that does not fit, its focus: the node of its step,
  // or else the first it changed, asked for, walked or linked.
  function frameSight(frame) {
    const scale = zoomed ? aim.scale : Math.max(wholeScale(), readable);
    const start = aim !== null && aim.scale === scale ? aim : { x: 0, y: 0, scale };
    const at = bounded(start);
    const marked = ["current", "changed", "asked", "walked", "linked", "was"]
      .flatMap((name) => numbers(frame.dataset[name]));
    const focus = marked.slice(0, 1);
    for (const wanted of [boxOf(marked), boxOf(focus)]) {
      if (wanted === null) continue;
      if (inSight(wanted, at)) return at;
      const moved = centredOn(wanted, at);
      if (inSight(wanted, moved)) return moved;
    }
    const node = boxOf(focus);
    return node === null ? at : centredOn(node, at);
  }

  // Shows the picture of the shown frame as its frame asks, smoothly from the view shown.
  // Nothing moves while the box is not laid out (a page in a hidden frame).
  function followFrame(smoothly) {
    if (!shownView || boxSize()[0] === 0) return;
    moveSight(frameSight(frames[shown]), smoothly && sight !== null);
  }
  new ResizeObserver((entries) => {
    const { width, height } = entries[entries.length - 1].contentRect;
    boxSeen = [width, height];
    if (!shownView || width === 0) return;
    moveSight(zoomed ? bounded(aim) : frameSight(frames[shown]), false);
  }).observe(picture);

  // Zooms by `factor` about the box's point (px, py), in CSS pixels from its top left.
  function zoomAbout(factor, px, py, smoothly = false) {
    if (aim === null) return;
    const scale = Math.min(zoomMost, Math.max(zoomLeast, aim.scale * factor));
    zoomed = true;
    const [x, y] = [aim.x + px / aim.scale - px / scale, aim.y + py / aim.scale - py / scale];
    moveSight(bounded({ x, y, scale }), smoothly);
  }
  const zoomCentre = (factor) => zoomAbout(factor, boxSize()[0] / 2, boxSize()[1] / 2, true);
  // The whole picture in the box; and back to the view the frame asks for.
  function wholeForest() {
    zoomed = true;
    moveSight(bounded({ x: 0, y: 0, scale: wholeScale() }), true);
  }
  function stepSight() {
    zoomed = false;
    followFrame(true);
  }
  $("zoom-in").addEventListener("click", () => zoomCentre(zoomStep));
  $("zoom-out").addEventListener("click", () => zoomCentre(1 / zoomStep));
  $("zoom-step").addEventListener("click", stepSight);
  $("zoom-whole").addEventListener("click", wholeForest);

  // Where an event is in the box, in CSS pixels from its top left.
  const inBox = (event) => {
    const box = picture.getBoundingClientRect();
    return [event.clientX - box.left, event.clientY - box.top];
  };
  picture.addEventListener("wheel", (event) => {
    event.preventDefault();
    const lines = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? 16 : 1;
    zoomAbout(Math.exp(-event.deltaY * lines * 0.002), ...inBox(event));
  }, { passive: false });

  // A drag pans the picture; two fingers pinch it. A drag of more than a few pixels is no
  // click on a node.
  const pointers = new Map();
  let gesture = null;  // {sight: the view, points: the pointers, where they started; dragged}
  function startGesture() {
    gesture = { sight: aim, points: new Map([...pointers].map(([id, at]) => [id, [...at]])),
      dragged: gesture?.dragged ?? false };
  }
  picture.addEventListener("pointerdown", (event) => {
    if (event.button !== 0 || aim === null) return;
    pointers.set(event.pointerId, inBox(event));
    gesture = null;
    startGesture();
  });
  picture.addEventListener("pointermove", (event) => {
    if (!pointers.has(event.pointerId)) return;
    pointers.set(event.pointerId, inBox(event));
    const [[idA, a], [idB, b]] = [...pointers, [null, null]];
    const [startA, startB] = [gesture.points.get(idA), gesture.points.get(idB)];
    const start = gesture.sight;
    if (b === null || !startB) {
      const [dx, dy] = [a[0] - startA[0], a[1] - startA[1]];
      if (!gesture.dragged && Math.hypot(dx, dy) < 5) return;
      if (!gesture.dragged) picture.setPointerCapture(event.pointerId);
      gesture.dragged = true;
      zoomed = true;
      moveSight(bounded({ x: start.x - dx / start.scale, y: start.y - dy / start.scale,
        scale: start.scale }), false);
      return;
    }
    gesture.dragged = true;
    zoomed = true;
    const apart = (p, q) => Math.max(1, Math.hypot(p[0] - q[0], p[1] - q[1]));
    const scale = Math.min(zoomMost, Math.max(zoomLeast,
      start.scale * apart(a, b) / apart(startA, startB)));
    const [was, now] = [[(startA[0] + startB[0]) / 2, (startA[1] + startB[1]) / 2],
      [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2]];
    moveSight(bounded({ x: start.x + was[0] / start.scale - now[0] / scale,
      y: start.y + was[1] / start.scale - now[1] / scale, scale }), false);
  });
  const endPointer = (event) => {
    if (!pointers.delete(event.pointerId)) return;
    if (pointers.size > 0) startGesture();
  };
  picture.addEventListener("pointerup", endPointer);
  picture.addEventListener("pointercancel", endPointer);
  picture.addEventListener("click", (event) => {
    if (gesture?.dragged && pointers.size === 0) {
      event.stopPropagation();
      event.preventDefault();
    }
    if (pointers.size === 0) gesture = null;
  }, true);

  // Scrolls `box`, and not the page, so that `element` is in view in it.
  function keepInView(box, element) {
    if (!element) return;
    const inner = element.getBoundingClientRect();
    const outer = box.getBoundingClientRect();
    if (inner.left < outer.left || inner.right > outer.right) {
      box.scrollLeft += inner.left - outer.left - outer.width / 2 + inner.width / 2;
    }
    if (inner.top < outer.top || inner.bottom > outer.bottom) {
      box.scrollTop += inner.top - outer.top - outer.height / 2 + inner.height / 2;
    }
  }

  // The line of the structure's source that the frame's data-NAME ("code", "caller") names:
  // its function, its number and its element in the listings (undefined when there is none).
  function sourceLine(frame, name) {
    const [function_, line] = (frame.dataset[name] ?? "").split(" ");
    return [function_, line, listings.get(function_)?.querySelector(`[data-line="${line}"]`)];
  }

  // A paragraph of class `className`: `text`, then the code of the listing's line `element`.
  function codeParagraph(className, text, element) {
    const shown = document.createElement("p");
    shown.className = className;
    const code = document.createElement("code");
    code.textContent = element.textContent.trim();
    shown.append(text, code);
    return shown;
  }

  // The listing of the function the frame stands in, its line marked with the values beside
  // it, and the line that called it.
  function showCode(frame) {
    code.replaceChildren();
    const [name, line] = (frame.dataset.code ?? "").split(" ");
    const listing = listings.get(name);
    if (!listing) {
      const none = document.createElement("p");
      none.className = "no-code";
      none.textContent = "This step runs none of the structure's code.";
      code.append(none);
      return;
    }
    const [caller, callerLine, call] = sourceLine(frame, "caller");
    if (call) {
      code.append(codeParagraph("caller", `Called from ${caller}, line ${callerLine}: `, call));
    }
    const shownListing = listing.cloneNode(true);
    const current = shownListing.querySelector(`[data-line="${line}"]`);
    if (current) {
      current.classList.add("current");
      current.setAttribute("aria-current", "true");
      const values = textOf(frame, ".values");
      if (values) {
        const beside = document.createElement("span");
        beside.className = "values";
        beside.textContent = `\n        ↳ ${values}`;
        current.after(beside);
      }
    }
    code.append(shownListing);
    return current;
  }

  const setEnabled = (button, enabled) => button.setAttribute("aria-disabled", String(!enabled));
  const enabled = (button) => button.getAttribute("aria-disabled") !== "true";

  // Sets the frame's heading to count the chapters as they stand: a live page's frames were
  // written when there were fewer.
  function countChapters(frame) {
    const chapter = Number(frame.dataset.chapter);
    const counted = frame.querySelector(".where")?.firstChild;
    const text = `${chapterName} ${chapter} of ${chapters}: `;
    if (chapter > 0 && counted?.nodeType === Node.TEXT_NODE && counted.data !== text) {
      counted.data = text;
    }
  }

  function whereText(index) {
    const chapter = Number(frames[index].dataset.chapter);
    return `Frame ${frameNumber(index)} of ${frames.length}` +
      (chapter > 0 ? ` · ${chapterName} ${chapter} of ${chapters}` : "");
  }

  // Whether predict mode waits for the learner's answer at the shown frame.
  const asking = () => predictMode.checked && frames[shown].dataset.answer !== undefined &&
    !answers.has(shown);

  function showPrediction() {
    if (shown !== verdictAt) verdict.textContent = "";
    const open = asking();
    document.body.classList.toggle("asking", open);
    predictBox.hidden = !predictMode.checked;
    guessForm.hidden = !open;
    question.textContent = open ? textOf(frames[shown], ".question") : "";
    const right = [...answers.values()].filter(Boolean).length;
    score.textContent = !predictMode.checked ? "" :
      `Score: ${right} right of ${answers.size}` +
      (shown === frames.length - 1 ? ". That was the last step." : "");
  }

  function show(index) {
    index = Math.max(0, Math.min(frames.length - 1, index));
    if (shown >= 0 && shown !== index) frames[shown].hidden = true;
    const frame = frames[index];
    countChapters(frame);
    frame.hidden = false;
    shown = index;
    showState(Number(frame.dataset.state));
    for (const undo of unmark) undo();
    unmark = markView(frame, shownView);
    const codeLine = showCode(frame);
    showPrediction();
    // The picture says what the frame shows, in its title and its label.
    const svg = shownView.svg;
    const title = svg.querySelector("title");
    title.dataset.caption ??= title.textContent;
    title.textContent = `${textOf(frame, ".where")}: ${asking() ? textOf(frame, ".question")
      : textOf(frame, ".step")}. ${title.dataset.caption}`;
    svg.setAttribute("aria-label", title.textContent);
    slider.value = String(index + 1);
    position.textContent = whereText(index);
    announce.textContent = [textOf(frame, ".where"), textOf(frame, ".phase"),
      asking() ? textOf(frame, ".question") : textOf(frame, ".step")].filter(Boolean).join(". ");
    setEnabled(first, index > 0);
    setEnabled(previous, index > 0);
    setEnabled(next, index < frames.length - 1);
    setEnabled(last, index < frames.length - 1);
    // The reads of the layout last, after every change: one layout for the step, and another
    // only when the table has to be split for its box.
    fitRows(table.querySelector("table"));
    const current = numbers(frame.dataset.current);
    const focus = current.length ? current[0] : numbers(frame.dataset.changed)[0];
    if (focus !== undefined) keepInView(tableBox, shownView.cells.get(focus));
    followFrame(true);
    keepInView(code.parentElement, codeLine);
    const fragment = "#frame=" + (index + 1);
    if (location.hash !== fragment) {
      try {
        history.replaceState(null, "", fragment);
      } catch {
        location.replace(fragment);
      }
    }
    live?.shown?.(index + 1);
  }

  function pause() {
    if (timer === null) return;
    clearInterval(timer);
    timer = null;
    play.textContent = "Play";
    play.setAttribute("aria-pressed", "false");
  }

  function start() {
    if (shown === frames.length - 1) show(0);
    play.textContent = "Pause";
    play.setAttribute("aria-pressed", "true");
    timer = setInterval(() => {
      show(shown + 1);
      if (shown === frames.length - 1 || asking()) pause();
    }, Number(speed.value));
  }

  const stepTo = (index) => {
    pause();
    show(index);
  };
  const onClick = (button, action) => button.addEventListener("click", () => {
    if (enabled(button)) action();
  });
  onClick(first, () => stepTo(0));
  onClick(previous, () => stepTo(shown - 1));
  onClick(next, () => stepTo(shown + 1));
  onClick(last, () => stepTo(frames.length - 1));
  play.addEventListener("click", () => (timer === null ? start() : pause()));
  speed.addEventListener("change", () => {
    if (timer !== null) {
      pause();
      start();
    }
  });
  slider.addEventListener("input", () => stepTo(Number(slider.value) - 1));

  // Predict mode: the learner answers the shown frame's question by clicking a node in the
  // picture or the table, or by typing its number; the next frame then shows the step.
  function predict(node) {
    if (!asking()) return;
    const wanted = Number(frames[shown].dataset.answer);
    answers.set(shown, node === wanted);
    verdict.textContent = node === wanted ? `Right: ${wanted}.`
      : `Not quite: you chose ${node}, and it is ${wanted}.`;
    guess.value = "";
    verdictAt = shown + 1;
    const typed = guessForm.contains(document.activeElement);
    stepTo(shown + 1);
    if (typed) next.focus();  // the form hides itself: the focus goes on to Next
  }
  predictMode.addEventListener("change", () => {
    answers.clear();
    verdict.textContent = "";
    pause();
    show(shown);
  });
  guessForm.addEventListener("submit", (event) => {
    event.preventDefault();
    if (guess.value !== "") predict(Number(guess.value));
  });
  picture.addEventListener("click", (event) => {
    const target = event.target.closest("circle, text");
    const circle = target?.tagName === "text" ? target.previousElementSibling : target;
    if (circle?.id?.startsWith("node-")) predict(Number(circle.id.slice(5)));
  });
  table.addEventListener("click", (event) => {
    const entry = event.target.closest("td[data-node]");
    if (entry) predict(Number(entry.dataset.node));
  });

  // The handout: the chosen frames one after another, each with its text, its code line, its
  // picture and its table, for printing.
  const handout = $("handout");
  const printFrom = $("print-from"), printTo = $("print-to");
  function handoutPage(index) {
    const frame = frames[index];
    countChapters(frame);
    const article = document.createElement("article");
    article.className = "handout-frame";
    article.dataset.frame = frame.dataset.frame;
    const heading = document.createElement("p");
    heading.className = "handout-position";
    heading.textContent = whereText(index);
    const text = document.createElement("div");
    text.className = "handout-text";
    for (const part of frame.children) {
      if (!part.matches(".question, .values")) text.append(part.cloneNode(true));
    }
    article.append(heading, text);
    const [name, line, source] = sourceLine(frame, "code");
    if (source) {
      const shownLine = codeParagraph("handout-code", `${name}, line ${line}: `, source);
      const values = textOf(frame, ".values");
      if (values) shownLine.append(` (${values})`);
      article.append(shownLine);
    }
    const content = stateContent(Number(frame.dataset.state));
    const svg = content.querySelector("svg").cloneNode(true);
    const cells = content.querySelector("table").cloneNode(true);
    svg.setAttribute("role", "img");
    svg.setAttribute("aria-label", `${textOf(frame, ".where")}: ${textOf(frame, ".step")}`);
    markView(frame, viewOf(svg, cells));
    // Each copy's ids made its own, and the arrowheads' references with them.
    for (const element of svg.querySelectorAll("[id]")) element.id += `-h${index}`;
    for (const element of svg.querySelectorAll("[marker-end]")) {
      element.setAttribute("marker-end",
        element.getAttribute("marker-end").replace(/\)$/, `-h${index})`));
    }
    const drawing = document.createElement("div");
    drawing.className = "forest handout-picture";
    drawing.append(svg);
    article.append(drawing, cells);
    return article;
  }
  function buildHandout() {
    const bound = (value, fallback) =>
      Math.max(1, Math.min(frames.length, Number.parseInt(value, 10) || fallback));
    const from = bound(printFrom.value, 1);
    const to = Math.max(from, bound(printTo.value, frames.length));
    const pages = [];
    for (let index = from - 1; index < to; ++index) pages.push(handoutPage(index));
    handout.replaceChildren(...pages);
  }
  window.addEventListener("beforeprint", buildHandout);
  window.addEventListener("afterprint", () => handout.replaceChildren());
  $("print").addEventListener("click", () => {
    buildHandout();
    window.print();
  });

  document.addEventListener("keydown", (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    // The slider, the speed choice and the number fields take their own keys; a button or a
    // check box takes space as a click.
    const target = event.target;
    if ((target instanceof HTMLInputElement && target.type !== "checkbox") ||
      target instanceof HTMLSelectElement) return;
    if (event.key === " " && (target instanceof HTMLButtonElement ||
      target instanceof HTMLInputElement)) return;
    switch (event.key) {
      case "ArrowLeft": stepTo(shown - 1); break;
      case "ArrowRight": stepTo(shown + 1); break;
      case "Home": stepTo(0); break;
      case "End": stepTo(frames.length - 1); break;
      case " ": play.click(); break;
      case "+": case "=": zoomCentre(zoomStep); break;
      case "-": case "−": zoomCentre(1 / zoomStep); break;
      case "0": stepSight(); break;
      default: return;
    }
    event.preventDefault();
  });

  const fromFragment = () => {
    const asked = /^#frame=(\d+)$/.exec(location.hash);
    return asked ? Number(asked[1]) - 1 : 0;
  };
  window.addEventListener("hashchange", () => stepTo(fromFragment()));
  // A live page's new frames, the HTML of the program's writeFrames, the chapters there are
  // with them, and the states whose picture or table the program draws otherwise now (the old
  // links or the entries that their frames mark), which are drawn again when next shown.
  function addFrames(html, chapterCount, redraw) {
    const holder = document.createElement("template");
    holder.innerHTML = html;
    const added = Array.from(holder.content.children);
    for (const frame of added) frame.hidden = true;
    $("frames").append(holder.content);
    const wasLast = printTo.value === String(frames.length);
    frames.push(...added);
    chapters = chapterCount;
    $("frames").dataset.chapters = String(chapters);
    if (redraw.includes(shownState)) shownState = -1;
    for (const field of [slider, printFrom, printTo]) field.max = String(frames.length);
    if (wasLast) printTo.value = String(frames.length);
    countChapters(frames[shown]);
    position.textContent = whereText(shown);
    setEnabled(next, shown < frames.length - 1);
    setEnabled(last, shown < frames.length - 1);
  }
  // Scrolls the page, where it scrolls (a narrow window stacks its parts), as little as it
  // takes to show the picture whole, and at most to the top of the stepping buttons above it
  // (of the narration, where the window is too short for both), back up to them when they are
  // above the view: the buttons, the new frames and their picture in view.
  function bringStepIntoView() {
    const top = (selector) => document.querySelector(selector).getBoundingClientRect().top - 4;
    const below = picture.getBoundingClientRect().bottom - innerHeight;
    // The buttons stay in view where the picture fits below them, else the step does.
    const limit = below <= top(".controls") ? top(".controls") : top(".narration");
    const by = limit < 0 ? limit : Math.min(Math.max(below, 0), limit);
    if (by !== 0) scrollBy(0, by);
  }
  window.stepThrough = { addFrames, show: (number) => {
    stepTo(number - 1);
    bringStepIntoView();
  } };

  for (const frame of frames) frame.hidden = true;
  show(live?.openAt !== undefined ? live.openAt - 1 : fromFragment());
})();
