// Clipboard copy and paste of report parts: the clipboard text of a selected text range or
// section (the kdf dialect: the header in clipboard mode, the paragraphs or the section's
// contents, the closing brace; always plain, never in the locked form), and the merge of
// the table styles a paste brings into the report's own.
//
// Each style group of a clipboard text carries the copied style's index in its report
// ("\qlwcol3 name"); the paragraphs name their styles by the same indexes. While pasting,
// the reader takes a group's ordinal from that parameter (counting the groups only when a
// text carries none), and mrgpststy pairs the ordinal with the style that stands for it in
// the report, so a paragraph keeps its own style whichever styles the copy used.
#pragma once

#include <cstdint>

struct appctx;

// Writes the clipboard text of the session's selection (a text range or a section) into
// the memory output block, which is emptied first. 1, or 0 when nothing that travels this
// way is selected or the writing failed.
int wrtclptxt(appctx* app);
// At the end of a pasted style group: merges the style just read (index h of the active
// session) into the report's styles under the reader's current pasted ordinal: a style
// with the same columns stands for it and the pasted one goes; otherwise it stays,
// renamed "TABLE<h>" when its name is taken. 0, after message S_STYMAX, when the report
// already has 50 styles, and 0 when the pairs of the paste are used up.
int mrgpststy(appctx* app, uint16_t h);
