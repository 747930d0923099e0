// The SVG writer: turns a picture's geometry (picture_geometry.hpp) into SVG text. Every
// position comes from the geometry; this file holds only the markup, the colours and the style.

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <unionfind/text_chunk.hpp>

#include "common/fixed_decimals.hpp"
#include "common/markup_text.hpp"
#include "drawing/drawing.hpp"
#include "drawing/picture_geometry.hpp"

namespace unionfind::drawing {

namespace {

// The picture's text, written in chunks.
using Svg = TextChunk<std::size_t{64} * 1024>;

std::size_t at(int v) {
  return static_cast<std::size_t>(v);
}

// Needs a value in pixels; gives it with at most one decimal, "-0" as "0". O(1).
std::string coordinate(double value) {
  std::string shown = common::fixedDecimals(value, 1);
  if (shown.ends_with(".0")) {
    shown.resize(shown.size() - 2);
  }
  if (shown == "-0") {
    shown = "0";
  }
  return shown;
}

// Colours for the walks, from the palette of Okabe and Ito, which colour-blind readers can
// tell apart, each with the colour of the digits on its badges: white or black, whichever
// stands out more (at least 5:1).
struct WalkColour {
  std::string_view stroke;
  std::string_view digits;
};
constexpr WalkColour kWalkColours[] = {{"#d55e00", "#000000"}, {"#0072b2", "#ffffff"},
                                       {"#009e73", "#000000"}, {"#cc79a7", "#000000"},
                                       {"#e69f00", "#000000"}, {"#56b4e9", "#000000"}};
static_assert(std::size(kWalkColours) == kWalkColourCount);
// Past the colours, the walks' strokes are told apart by their pattern: walks 1 to 6 solid,
// 7 to 12 dashed, 13 to 18 dotted (kWalkStyleCount).
constexpr std::string_view kWalkPatterns[] = {"", " dashed", " dotted"};
static_assert(std::size(kWalkPatterns) == kWalkPatternCount);

// Needs a walk's style; gives its colour's index and its pattern's class. O(1).
int colourOf(int style) {
  return style % kWalkColourCount;
}
std::string_view patternOf(int style) {
  return kWalkPatterns[style / kWalkColourCount];
}

// The <svg> element, its title, the arrowheads and the style.
void writeStyle(Svg& svg, const PictureGeometry& g) {
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << coordinate(g.shownWidth)
      << "\" height=\"" << coordinate(g.shownHeight) << "\" viewBox=\"0 0 " << coordinate(g.width)
      << ' ' << coordinate(g.height) << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n"
      << "<title>" << common::escapeMarkup(g.title) << "</title>\n<defs>\n";
  // Arrowheads, their tips at the parent: for plain links, new links, old links, and one for
  // each walk colour.
  const auto arrow = [&](std::string_view id, std::string_view fill, int size) {
    svg << "<marker id=\"" << id << "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\""
        << size << "\" markerHeight=\"" << size
        << "\" markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M0 0 L10 5 L0 10 z\" "
           "fill=\""
        << fill << "\"/></marker>\n";
  };
  arrow("arrow", "#616e7c", 10);
  arrow("arrow-new", "#1f2933", 14);
  arrow("arrow-old", "#7b8794", 8);
  for (int c = 0; c < kWalkColourCount; ++c) {
    arrow("arrow-w" + std::to_string(c), kWalkColours[c].stroke, 10);
  }
  svg << "</defs>\n<style>\n"
         "  .link { fill: none; stroke: #616e7c; stroke-width: 1.5; }\n"
         "  .link.walk { stroke: #d55e00; stroke-width: 4; }\n"
         "  .link.changed { stroke: #1f2933; stroke-width: 3; }\n"
         "  .link.new-link { stroke: #1f2933; stroke-width: 6; }\n"
         "  .step { fill: none; stroke: #d55e00; stroke-width: 3.5; }\n"
         "  .step.dashed { stroke-dasharray: 9 4; }\n"
         "  .step.dotted { stroke-dasharray: 2.5 2.5; }\n"
         "  .old-link-path { fill: none; stroke: #7b8794; stroke-width: 1.5; stroke-dasharray: 5 "
         "4; "
         "}\n"
         "  .node { fill: #ffffff; stroke: #52606d; stroke-width: 1.5; }\n"
         "  .node.root { fill: #1f3a5f; stroke: #1f3a5f; }\n"
         "  .node.walk { fill: #fff4e0; }\n"
         "  .node.root.walk { fill: #1f3a5f; }\n"
         "  .node.asked { stroke: #d55e00; stroke-width: 4; }\n"
         "  .node.asked.dashed { stroke-dasharray: 7 3; }\n"
         "  .node.asked.dotted { stroke-dasharray: 2.5 2; }\n"
         "  .node.changed { stroke: #1f2933; stroke-width: 3.5; stroke-dasharray: 4 2; }\n"
         "  .number { font-size: 12px; text-anchor: middle; fill: #1f2933; }\n"
         "  .number.root { fill: #ffffff; font-weight: bold; }\n"
         "  .stub-box { fill: #f0f4f8; stroke: #616e7c; stroke-width: 1.5; stroke-dasharray: 3 2; "
         "}\n"
         "  .stub.changed .stub-box { stroke: #1f2933; stroke-width: 3; }\n"
         "  .stub-count { font-size: 12px; text-anchor: middle; fill: #1f2933; }\n"
         "  .badge { fill: #d55e00; }\n"
         "  .badge-number { font-size: 12px; font-weight: bold; text-anchor: middle; fill: "
         "#000000; }\n"
         "  .find-text { font-size: 12px; fill: #1f2933; }\n"
         "  .old-parent { font-size: 12px; fill: #52606d; font-style: italic; }\n"
         "  .size { font-size: 12px; text-anchor: middle; fill: #1f2933; font-style: italic; }\n"
         "  .run { font-size: 12px; fill: #1f2933; }\n"
         "  .depth { font-size: 12px; fill: #52606d; }\n"
         "  .caption { font-size: 14px; fill: #1f2933; }\n"
         "  .key-text { font-size: 12px; fill: #1f2933; }\n";
  for (int c = 0; c < kWalkColourCount; ++c) {
    svg << "  .step.w" << c << ", .node.asked.w" << c << " { stroke: " << kWalkColours[c].stroke
        << "; }\n  .badge.w" << c << " { fill: " << kWalkColours[c].stroke
        << "; }\n  .badge-number.w" << c << " { fill: " << kWalkColours[c].digits << "; }\n";
  }
  svg << "</style>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

// Writes a text element of `classes`, starting (or, by its class, centred) at `at` on its
// baseline; `text` must be markup already. Gives `svg`, for what follows. O(its length).
template <typename Text>
Svg& writeText(Svg& svg, std::string_view classes, Point at, const Text& text) {
  return svg << "<text class=\"" << classes << "\" x=\"" << coordinate(at.x) << "\" y=\""
             << coordinate(at.y) << "\">" << text << "</text>";
}

// Writes a rect element of `classes` over `box`, its corners rounded by `corner`. O(1).
void writeRect(Svg& svg, std::string_view classes, const Box& box, double corner) {
  svg << "<rect class=\"" << classes << "\" x=\"" << coordinate(box.x) << "\" y=\""
      << coordinate(box.y) << "\" width=\"" << coordinate(box.width) << "\" height=\""
      << coordinate(box.height) << "\" rx=\"" << coordinate(corner) << "\"/>";
}

// Writes a question's badge, in the colour of walk colour `colour`. O(1).
void writeBadge(Svg& svg, const Badge& badge, int colour) {
  const std::string suffix = " w" + std::to_string(colour);
  writeRect(svg, "badge" + suffix, badge.box, badge.corner);
  writeText(svg, "badge-number" + suffix, badge.number, badge.question);
}

// The key's samples that are a line across the sample's span: the entry's kind, the line's
// classes and its arrowhead, or none.
struct LineSample {
  std::string_view kind;
  std::string_view classes;
  std::string_view marker;
};
constexpr LineSample kLineSamples[] = {{"link", "link", "arrow"},
                                       {"step", "step w0", "arrow-w0"},
                                       {"dashed", "step w0 dashed", ""},
                                       {"dotted", "step w0 dotted", ""},
                                       {"new link", "link new-link", "arrow-new"},
                                       {"old link", "old-link-path", "arrow-old"}};
// The key's samples that are a small circle: the entry's kind and the circle's classes.
struct CircleSample {
  std::string_view kind;
  std::string_view classes;
};
constexpr CircleSample kCircleSamples[] = {{"root", "node root"},
                                           {"node", "node"},
                                           {"asked", "node asked w0"},
                                           {"walk", "node walk"},
                                           {"changed", "node changed"}};

// Needs a key entry, placed; writes its sample, or none for a kind without one. O(1).
void writeKeySample(Svg& svg, const KeyEntry& entry) {
  const std::string_view kind = entry.kind;
  const KeySample& at = entry.sample;
  for (const LineSample& line : kLineSamples) {
    if (kind == line.kind) {
      svg << "<path class=\"" << line.classes << "\" d=\"M" << coordinate(at.left) << ' '
          << coordinate(at.y) << " H" << coordinate(at.right()) << '"';
      if (!line.marker.empty()) {
        svg << " marker-end=\"url(#" << line.marker << ")\"";
      }
      svg << "/>";
      return;
    }
  }
  for (const CircleSample& circle : kCircleSamples) {
    if (kind == circle.kind) {
      svg << "<circle class=\"" << circle.classes << "\" cx=\"" << coordinate(at.middle())
          << "\" cy=\"" << coordinate(at.y) << "\" r=\"9\"/>";
      return;
    }
  }
  if (kind == "stub") {
    writeRect(svg, "stub-box", {at.left, at.top(), 24, 18}, 5);
    writeText(svg, "stub-count", {at.middle(), at.baseline()}, "+k");
  } else if (kind == "size") {
    writeText(svg, "size", {at.middle(), at.baseline()}, "size S");
  } else if (kind == "find") {
    writeBadge(svg, at.badge(), 0);
  }
}

// The caption's lines, then the key of the marks used.
void writeCaptionAndKey(Svg& svg, const PictureGeometry& g) {
  for (const PlacedText& line : g.captionLines) {
    writeText(svg, "caption", line.at, common::escapeMarkup(line.text)) << '\n';
  }
  if (!g.footnote.text.empty()) {
    writeText(svg, "caption", g.footnote.at, g.footnote.text) << '\n';
  }
  svg << "<g class=\"key\">\n";
  for (const std::vector<KeyEntry>& row : g.keyRows) {
    for (const KeyEntry& entry : row) {
      writeKeySample(svg, entry);
      writeText(svg, "key-text", entry.text, entry.meaning) << '\n';
    }
  }
  svg << "</g>\n";
}

void writeDepths(Svg& svg, const PictureGeometry& g) {
  for (const DepthLabel& depth : g.depthLabels) {
    writeText(svg, "depth", depth.at, "depth " + std::to_string(depth.depth)) << '\n';
  }
}

// Writes an elbow as a path's data. O(1).
void writeElbow(Svg& svg, const Elbow& elbow) {
  svg << 'M' << coordinate(elbow.x) << ' ' << coordinate(elbow.top) << " V"
      << coordinate(elbow.bar);
  if (elbow.trunkX != 0) {
    svg << " H" << coordinate(elbow.trunkX) << " V" << coordinate(elbow.topBar);
  }
  svg << " H" << coordinate(elbow.parentX) << " V" << coordinate(elbow.parentBottom);
}

void writeLink(Svg& svg, const PictureGeometry& g, int v) {
  const bool newLink = g.has(v, kNewLinkChild);
  const bool changed = g.has(v, kChanged);
  svg << "<path id=\"link-" << g.scene.node[at(v)] << "\" class=\"link"
      << (newLink   ? " new-link"
          : changed ? " changed"
                    : "")
      << "\" d=\"";
  writeElbow(svg, linkElbow(g, v));
  svg << "\" marker-end=\"url(#" << (newLink ? "arrow-new" : "arrow") << ")\"/>\n";
}

void writeStub(Svg& svg, const PictureGeometry& g, const StubPlace& stub) {
  const Scene& scene = g.scene;
  const int v = stub.item;
  const int owner = scene.parent[at(v)];
  const bool changed = !scene.hiddenChanged.empty() && scene.hiddenChanged[at(v)] > 0;
  svg << "<g id=\"stub-" << scene.node[at(owner)] << "\" class=\"stub"
      << (changed ? " changed" : "") << "\"><path class=\"link\" d=\"";
  writeElbow(svg, linkElbow(g, v));
  svg << "\" marker-end=\"url(#arrow)\"/>";
  writeRect(svg, "stub-box", stub.box, 6);
  std::string count(1, '+');  // appended to, as g++ 12 at -O3 wrongly sees an overlap in "+" + s
  count += std::to_string(scene.hidden[at(v)]);
  writeText(svg, "stub-count", stub.count, count);
  svg << "</g>\n";
}

// A dashed curve below the two nodes, from the changed node to its old parent, and the old
// parent named beside the node.
void writeOldLink(Svg& svg, const PictureGeometry& g, const OldLinkCurve& old) {
  svg << "<g id=\"old-link-" << g.scene.node[at(old.item)]
      << "\" class=\"old-link\"><path class=\"old-link-path\" d=\"M" << coordinate(old.from.x)
      << ' ' << coordinate(old.from.y) << " Q" << coordinate(old.control.x) << ' '
      << coordinate(old.control.y) << ' ' << coordinate(old.to.x) << ' ' << coordinate(old.to.y)
      << "\" marker-end=\"url(#arrow-old)\"/>";
  if (!old.label.text.empty()) {  // else it found no room
    writeText(svg, "old-parent", old.label.at, old.label.text);
  }
  svg << "</g>\n";
}

void writeLinks(Svg& svg, const PictureGeometry& g) {
  const Scene& scene = g.scene;
  // Plain links first, then the stubs, then the marked links over them: changed entries, then
  // the new link.
  const auto linksMarked = [&](std::uint8_t mark) {
    for (int v = 0; v < scene.size(); ++v) {
      if (scene.parent[at(v)] != v && !scene.isStub(v) &&
          (g.bits.empty() ? 0 : g.bits[at(v)] & (kChanged | kNewLinkChild)) == mark) {
        writeLink(svg, g, v);
      }
    }
  };
  linksMarked(0);
  for (const StubPlace& stub : g.stubs) {
    writeStub(svg, g, stub);
  }
  linksMarked(kChanged);
  linksMarked(kNewLinkChild);
  for (const OldLinkCurve& old : g.oldLinks) {
    writeOldLink(svg, g, old);
  }
}

// Each walk's steps, each in its lane: up from the child, along the lane's bar, up into the
// parent.
void writeWalks(Svg& svg, const PictureGeometry& g) {
  for (const Lane& lane : g.lanes) {
    const int style = g.walks[at(lane.walk)].style;
    svg << "<path class=\"step w" << colourOf(style) << patternOf(style) << "\" data-walk=\""
        << lane.walk + 1 << "\" d=\"";
    writeElbow(svg, lane.path);
    svg << '"';
    if (lane.arrowhead) {
      svg << " marker-end=\"url(#arrow-w" << colourOf(style) << ")\"";
    }
    svg << "/>\n";
  }
}

void writeNodes(Svg& svg, const PictureGeometry& g) {
  const Scene& scene = g.scene;
  for (int v = 0; v < scene.size(); ++v) {
    if (scene.isStub(v) || (!g.inRun.empty() && g.inRun[at(v)] != 0)) {
      continue;
    }
    const bool root = scene.parent[at(v)] == v;
    const Point centre = g.centres[at(v)];
    const std::string x = coordinate(centre.x);
    svg << "<circle id=\"node-" << scene.node[at(v)] << "\" class=\"node" << (root ? " root" : "")
        << (g.has(v, kOnWalk) ? " walk" : "");
    if (const WalkPath* walk = g.has(v, kAsked) ? g.walkFrom(v) : nullptr) {
      svg << " asked w" << colourOf(walk->style) << patternOf(walk->style);
    }
    svg << (g.has(v, kChanged) ? " changed" : "") << "\" cx=\"" << x << "\" cy=\""
        << coordinate(centre.y) << "\" r=\"" << coordinate(g.radius) << "\"/><text class=\"number"
        << (root ? " root" : "") << "\" x=\"" << x << "\" y=\"" << coordinate(baselineOf(centre.y))
        << "\">" << scene.node[at(v)] << "</text>\n";
  }
}

// The runs of single nodes, the sizes at the roots, then the find labels.
void writeLabels(Svg& svg, const PictureGeometry& g) {
  for (const PlacedText& run : g.runs) {
    writeText(svg, "run", run.at, run.text) << '\n';
  }
  for (const SizeLabel& size : g.sizeLabels) {
    writeText(svg, "size", size.label.at, size.label.text) << '\n';
  }
  for (const FindLabel& label : g.findLabels) {
    const int style = g.walks[at(label.walk)].style;
    const int colour = colourOf(style);
    svg << "<g id=\"find-" << g.scene.node[at(label.item)] << "\" class=\"find w" << colour
        << patternOf(style) << "\" data-walk=\"" << static_cast<long long>(label.walk) + 1 << "\">";
    for (const Badge& badge : label.badges) {
      writeBadge(svg, badge, colour);
    }
    writeText(svg, "find-text", label.text.at, label.text.text);
    svg << "</g>\n";
  }
}

// Writes a group of class `kind` around the elements that `write` writes. O(what they cost).
void writeGroup(Svg& svg, std::string_view kind, const PictureGeometry& g,
                void (*write)(Svg&, const PictureGeometry&)) {
  svg << "<g class=\"" << kind << "\">\n";
  write(svg, g);
  svg << "</g>\n";
}

// Needs a picture's geometry; writes its SVG document, the parts in the order drawn.
// O(items + the walks' steps).
void writeSvg(std::ostream& out, const PictureGeometry& g) {
  Svg svg(out);
  writeStyle(svg, g);
  writeCaptionAndKey(svg, g);
  writeGroup(svg, "depths", g, writeDepths);
  writeGroup(svg, "links", g, writeLinks);
  if (!g.lanes.empty()) {
    writeGroup(svg, "walks", g, writeWalks);
  }
  writeGroup(svg, "nodes", g, writeNodes);
  writeGroup(svg, "labels", g, writeLabels);
  svg << "</svg>\n";
}

}  // namespace

PictureContents drawPicture(std::ostream& out, const int* parent, int n, const Marks& marks,
                            std::string_view caption, const DrawOptions& options) {
  const PictureGeometry g = chosenGeometry(parent, n, marks, caption, options);
  writeSvg(out, g);
  const Scene& scene = g.scene;
  PictureContents contents{scene.nodeItems,
                           scene.focus,
                           {scene.size() - scene.nodeItems, 0},
                           {scene.undrawnTrees, scene.undrawnNodes}};
  for (long long hidden : scene.hidden) {
    contents.boxes.nodes += hidden;
  }
  return contents;
}

}  // namespace unionfind::drawing
