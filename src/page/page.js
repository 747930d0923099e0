// The step-through page's behaviour: it shows one frame at a time and turns the frame's marks
// into classes of the picture's nodes and links and of the table's cells; it computes nothing
// about the forest.
"use strict";
(() => {
  const frames = Array.from(document.querySelectorAll("#frames > [data-frame]"));
  const states = Array.from(document.querySelectorAll("#states > template"));
  const picture = document.getElementById("picture");
  const table = document.getElementById("table");
  const slider = document.getElementById("slider");
  const speed = document.getElementById("speed");
  const position = document.getElementById("position");
  const button = (id) => document.getElementById(id);
  const first = button("first"), previous = button("previous"), next = button("next");
  const last = button("last"), play = button("play");
  let shown = -1;
  let shownState = -1;
  let marked = [];
  let timer = null;

  const numbers = (list) => (list ? list.split(" ").map(Number) : []);

  // The picture of a state marks nothing; each frame marks its own nodes, links and cells.
  function showState(index) {
    if (index === shownState) return;
    const content = states[index].content;
    picture.replaceChildren(content.querySelector("svg").cloneNode(true));
    table.replaceChildren(content.querySelector("table").cloneNode(true));
    shownState = index;
    marked = [];
  }

  // Adds the class `kind` to each node's circle and table cell, and to its link when
  // `withLinks` is set.
  function mark(kind, nodes, withLinks) {
    for (const node of nodes) {
      const elements = [document.getElementById("node-" + node),
        table.querySelector('td[data-node="' + node + '"]')];
      if (withLinks) elements.push(document.getElementById("link-" + node));
      for (const element of elements) {
        if (!element) continue;
        element.classList.add(kind);
        marked.push([element, kind]);
      }
    }
  }

  // Scrolls the picture, not the page, so that the node is in view.
  function keepInView(node) {
    const element = document.getElementById("node-" + node);
    if (!element) return;
    const box = element.getBoundingClientRect();
    const area = picture.getBoundingClientRect();
    if (box.left < area.left || box.right > area.right) {
      picture.scrollLeft += box.left - area.left - area.width / 2;
    }
    if (box.top < area.top || box.bottom > area.bottom) {
      picture.scrollTop += box.top - area.top - area.height / 2;
    }
  }

  function show(index) {
    index = Math.max(0, Math.min(frames.length - 1, index));
    if (shown >= 0 && shown !== index) frames[shown].hidden = true;
    const frame = frames[index];
    frame.hidden = false;
    shown = index;
    showState(Number(frame.dataset.state));
    for (const [element, kind] of marked) element.classList.remove(kind);
    marked = [];
    mark("walk", numbers(frame.dataset.walked), true);
    mark("asked", numbers(frame.dataset.asked), false);
    mark("new-link", numbers(frame.dataset.linked), true);
    mark("changed", numbers(frame.dataset.changed), true);
    for (const node of numbers(frame.dataset.oldLinks)) {
      const old = document.getElementById("old-link-" + node);
      if (!old) continue;
      old.classList.add("shown");
      marked.push([old, "shown"]);
    }
    const current = numbers(frame.dataset.current);
    mark("current", current, false);
    if (current.length) keepInView(current[0]);
    slider.value = String(index + 1);
    position.textContent = "Frame " + (index + 1) + " of " + frames.length;
    first.disabled = previous.disabled = index === 0;
    next.disabled = last.disabled = index === frames.length - 1;
    const fragment = "#frame=" + (index + 1);
    if (location.hash !== fragment) {
      try {
        history.replaceState(null, "", fragment);
      } catch {
        location.replace(fragment);
      }
    }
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
      if (shown === frames.length - 1) pause();
    }, Number(speed.value));
  }

  const stepTo = (index) => {
    pause();
    show(index);
  };
  first.addEventListener("click", () => stepTo(0));
  previous.addEventListener("click", () => stepTo(shown - 1));
  next.addEventListener("click", () => stepTo(shown + 1));
  last.addEventListener("click", () => stepTo(frames.length - 1));
  play.addEventListener("click", () => (timer === null ? start() : pause()));
  speed.addEventListener("change", () => {
    if (timer !== null) {
      pause();
      start();
    }
  });
  slider.addEventListener("input", () => stepTo(Number(slider.value) - 1));

  document.addEventListener("keydown", (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    // The slider and the speed choice take their own keys; a button takes space as a click.
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLSelectElement) return;
    if (event.key === " " && target instanceof HTMLButtonElement) return;
    switch (event.key) {
      case "ArrowLeft": stepTo(shown - 1); break;
      case "ArrowRight": stepTo(shown + 1); break;
      case "Home": stepTo(0); break;
      case "End": stepTo(frames.length - 1); break;
      case " ": play.click(); break;
      default: return;
    }
    event.preventDefault();
  });

  const fromFragment = () => {
    const asked = /^#frame=(\d+)$/.exec(location.hash);
    return asked ? Number(asked[1]) - 1 : 0;
  };
  window.addEventListener("hashchange", () => stepTo(fromFragment()));
  for (const frame of frames) frame.hidden = true;
  show(fromFragment());
})();
