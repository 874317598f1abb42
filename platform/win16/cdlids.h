// The control ids of the common dialogs (file, print, print setup, font, colour): a
// program's template for one of them uses these ids for the controls the dialog fills and
// reads, and tests answer the dialogs by them.
#pragma once

namespace win {

inline constexpr int chx1 = 0x410, chx2 = 0x411;  // check boxes: read only / print to file / strike-out; underline
inline constexpr int pshHelp = 0x40E;             // Help
inline constexpr int psh1 = 0x400;                // Setup... of the print dialog
inline constexpr int rad1 = 0x420, rad2 = 0x421, rad3 = 0x422, rad4 = 0x423;  // radio buttons
inline constexpr int grp1 = 0x430;
inline constexpr int stc1 = 0x440, stc2 = 0x441, stc3 = 0x442, stc4 = 0x443;  // labels
inline constexpr int lst1 = 0x460;                                            // the file dialogs' browsing pane
inline constexpr int cmb1 = 0x470, cmb2 = 0x471, cmb3 = 0x472, cmb4 = 0x473;  // combo boxes
inline constexpr int edt1 = 0x480, edt2 = 0x481, edt3 = 0x482, edt4 = 0x483;  // edit fields

}  // namespace win
