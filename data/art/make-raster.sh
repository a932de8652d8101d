#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the pictures that hold Persian lettering (QtSvg does not shape Arabic script), the
# demo archive's covers and the program's icon for the desktop. Not part of the build: the
# results are committed. Needs rsvg-convert (librsvg2-bin), ImageMagick's convert, and the fonts
# fonts-farsiweb and fonts-noto-core.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Splash: pure white is the window's transparent colour, so edges are made hard (alpha cut at
# one half) instead of being blended towards white, which would leave a pale fringe on screen.
rsvg-convert -w 600 -h 202 splash.svg -o "$tmp/splash.png"
convert "$tmp/splash.png" -channel A -threshold 50% +channel \
  -background white -alpha remove -alpha off -type TrueColor PNG24:splash.png

# About box pictures: on a white box, kept with their transparency.
rsvg-convert -w 200 -h 102 about-title.svg -o about-title.png
rsvg-convert -w 96 -h 175 about-emblem.svg -o about-emblem.png

# Covers of the demo archive.
for svg in covers/cover-*.svg; do
  n=${svg##*/cover-}
  n=${n%.svg}
  rsvg-convert -w 420 -h 560 "$svg" -o "$tmp/cover.png"
  convert "$tmp/cover.png" -background white -flatten -strip -quality 85 "../demo/Pics/$n.jpg"
done

# The program's icon for the desktop's icon theme (hicolor), beside the scalable SVG.
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" app-icon.svg -o "$tmp/icon.png"
  convert "$tmp/icon.png" -strip "../desktop/icons/app-icon-$size.png"
done
