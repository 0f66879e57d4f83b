// The 349 numbered program variables: size, kind and place of each.
//
// A variable that is a field of the active DocumentState lies at its offset in
// the fixed active block, so it follows document switches. The others are
// program-wide; those whose owning module has not claimed them yet keep their
// bytes here. Variables that hold addresses move pointer-sized values.
#include <cstddef>

#include "core/active_document.h"
#include "core/app_globals_cases.h"
#include "shapes/kinds/arrow_styles.h"

namespace {

alignas(8) uint8_t gVariable1[2];
alignas(8) uint8_t gVariable2[2];
alignas(8) uint8_t gVariable9[2];
alignas(8) uint8_t gVariable10[127];
alignas(8) uint8_t gVariable11[2];
// The readout kind rests at -1, the pointer's position.
alignas(8) uint8_t gVariable12[2] = {0xFF, 0xFF};
alignas(8) uint8_t gAddressed14[8];
alignas(8) uint8_t gAddressed15[8];
alignas(8) uint8_t gAddressed16[8];
alignas(8) uint8_t gVariable17[16];
alignas(8) uint8_t gAddressed18[8];
alignas(8) uint8_t gVariable20[1];
alignas(8) uint8_t gVariable21[2];
alignas(8) uint8_t gVariable22[2];
alignas(8) uint8_t gVariable23[2];
alignas(8) uint8_t gVariable24[2];
alignas(8) uint8_t gVariable25[2];
alignas(8) uint8_t gVariable27[2];
alignas(8) uint8_t gVariable28[2];
alignas(8) uint8_t gAddressed30[8];
alignas(8) uint8_t gVariable31[4];
alignas(8) uint8_t gVariable32[14];
alignas(8) uint8_t gVariable38[2];
alignas(8) uint8_t gVariable39[2];
alignas(8) uint8_t gAddressed44[8];
alignas(8) uint8_t gAddressed47[8];
alignas(8) uint8_t gVariable48[36];
alignas(8) uint8_t gVariable49[2];
alignas(8) uint8_t gVariable50[36];
alignas(8) uint8_t gVariable52[2];
alignas(8) uint8_t gVariable56[68];
alignas(8) uint8_t gVariable60[2];
alignas(8) uint8_t gAddressed62[8];
alignas(8) uint8_t gVariable63[8];
alignas(8) uint8_t gVariable67[2];
alignas(8) uint8_t gVariable68[20];
alignas(8) uint8_t gVariable71[2];
alignas(8) uint8_t gVariable72[2];
alignas(8) uint8_t gVariable73[2];
alignas(8) uint8_t gVariable79[4];
alignas(8) uint8_t gVariable81[4];
alignas(8) uint8_t gAddressed82[8];
alignas(8) uint8_t gAddressed83[8];
alignas(8) uint8_t gVariable84[2];
alignas(8) uint8_t gVariable85[2];
alignas(8) uint8_t gVariable86[2];
alignas(8) uint8_t gVariable87[2];
alignas(8) uint8_t gVariable88[2];
alignas(8) uint8_t gVariable89[2];
alignas(8) uint8_t gVariable90[2];
alignas(8) uint8_t gVariable91[2];
alignas(8) uint8_t gVariable92[2];
alignas(8) uint8_t gVariable93[108];
alignas(8) uint8_t gVariable96[2];
alignas(8) uint8_t gVariable98[2];
alignas(8) uint8_t gVariable99[2];
alignas(8) uint8_t gVariable100[4];
alignas(8) uint8_t gVariable101[2];
alignas(8) uint8_t gVariable102[4];
alignas(8) uint8_t gVariable113[2];
alignas(8) uint8_t gVariable114[2];
alignas(8) uint8_t gVariable115[4];
alignas(8) uint8_t gVariable116[4];
alignas(8) uint8_t gVariable117[4];
alignas(8) uint8_t gVariable118[4];
alignas(8) uint8_t gVariable119[4];
alignas(8) uint8_t gVariable137[10];
alignas(8) uint8_t gVariable139[2];
alignas(8) uint8_t gVariable142[10];
alignas(8) uint8_t gVariable144[16];
alignas(8) uint8_t gVariable145[16];
alignas(8) uint8_t gVariable152[2];
alignas(8) uint8_t gVariable155[6];
alignas(8) uint8_t gVariable156[2];
alignas(8) uint8_t gAddressed157[8];
alignas(8) uint8_t gVariable158[2];
alignas(8) uint8_t gVariable159[4];
alignas(8) uint8_t gVariable161[2];
alignas(8) uint8_t gVariable162[4];
alignas(8) uint8_t gVariable163[2];
alignas(8) uint8_t gVariable164[1];
alignas(8) uint8_t gVariable167[2];
alignas(8) uint8_t gVariable169[2];
alignas(8) uint8_t gVariable171[2];
alignas(8) uint8_t gVariable176[1];
alignas(8) uint8_t gVariable178[2];
alignas(8) uint8_t gVariable179[8];
alignas(8) uint8_t gVariable180[2];
alignas(8) uint8_t gVariable181[2];
alignas(8) uint8_t gVariable182[2];
alignas(8) uint8_t gVariable183[4];
alignas(8) uint8_t gAddressed184[60];
alignas(8) uint8_t gVariable186[4];
alignas(8) uint8_t gAddressed187[60];
alignas(8) uint8_t gAddressed188[8];
alignas(8) uint8_t gVariable189[2];
alignas(8) uint8_t gVariable191[4];
alignas(8) uint8_t gVariable192[8];
alignas(8) uint8_t gVariable193[4];
alignas(8) uint8_t gVariable194[2];
alignas(8) uint8_t gVariable195[4];
alignas(8) uint8_t gVariable196[1];
alignas(8) uint8_t gVariable197[2];
alignas(8) uint8_t gAddressed202[8];
alignas(8) uint8_t gAddressed203[8];
alignas(8) uint8_t gVariable204[4];
alignas(8) uint8_t gVariable205[2];
alignas(8) uint8_t gAddressed206[8];
alignas(8) uint8_t gVariable207[4];
alignas(8) uint8_t gVariable208[4];
alignas(8) uint8_t gVariable209[2];
alignas(8) uint8_t gVariable210[2];
alignas(8) uint8_t gVariable211[2];
alignas(8) uint8_t gVariable212[1];
alignas(8) uint8_t gVariable213[2];
alignas(8) uint8_t gVariable214[2];
alignas(8) uint8_t gAddressed215[8];
alignas(8) uint8_t gVariable216[2];
alignas(8) uint8_t gVariable217[2];
alignas(8) uint8_t gVariable218[2];
alignas(8) uint8_t gVariable219[2];
alignas(8) uint8_t gVariable220[2];
alignas(8) uint8_t gVariable221[2];
alignas(8) uint8_t gVariable222[2];
alignas(8) uint8_t gVariable224[1];
alignas(8) uint8_t gVariable225[2];
alignas(8) uint8_t gVariable226[2];
alignas(8) uint8_t gVariable227[2];
alignas(8) uint8_t gVariable228[1];
alignas(8) uint8_t gVariable229[2];
alignas(8) uint8_t gVariable231[2];
alignas(8) uint8_t gVariable232[4];
alignas(8) uint8_t gAddressed239[8];
alignas(8) uint8_t gVariable240[1];
alignas(8) uint8_t gVariable241[4];
alignas(8) uint8_t gVariable245[1];
alignas(8) uint8_t gVariable246[2];
alignas(8) uint8_t gVariable247[2];
alignas(8) uint8_t gVariable248[1];
alignas(8) uint8_t gVariable249[4];
alignas(8) uint8_t gVariable253[2];
alignas(8) uint8_t gVariable254[1];
alignas(8) uint8_t gVariable255[2];
alignas(8) uint8_t gVariable256[2];
alignas(8) uint8_t gVariable257[2];
alignas(8) uint8_t gVariable258[2];
alignas(8) uint8_t gVariable259[kPointerSize];
alignas(8) uint8_t gVariable260[kPointerSize];
alignas(8) uint8_t gVariable261[kPointerSize];
alignas(8) uint8_t gVariable263[8];
alignas(8) uint8_t gVariable264[2];
alignas(8) uint8_t gVariable265[2];
alignas(8) uint8_t gVariable266[2];
alignas(8) uint8_t gVariable267[2];
alignas(8) uint8_t gVariable268[2];
alignas(8) uint8_t gVariable269[2];
alignas(8) uint8_t gVariable270[2];
alignas(8) uint8_t gVariable271[8];
alignas(8) uint8_t gVariable272[2];
alignas(8) uint8_t gVariable273[2];
alignas(8) uint8_t gVariable276[176];
alignas(8) uint8_t gVariable277[2];
alignas(8) uint8_t gVariable278[2];
alignas(8) uint8_t gVariable279[2];
alignas(8) uint8_t gVariable280[2];
alignas(8) uint8_t gVariable281[2];
alignas(8) uint8_t gVariable282[2];
alignas(8) uint8_t gVariable285[2];
alignas(8) uint8_t gVariable286[2];
alignas(8) uint8_t gVariable287[kPointerSize];
alignas(8) uint8_t gVariable288[4];
alignas(8) uint8_t gVariable289[2];
alignas(8) uint8_t gVariable290[4];
alignas(8) uint8_t gVariable291[1];
alignas(8) uint8_t gVariable292[4];
alignas(8) uint8_t gVariable294[2];
alignas(8) uint8_t gVariable295[16];
alignas(8) uint8_t gVariable296[8];
alignas(8) uint8_t gVariable297[4];
alignas(8) uint8_t gVariable298[2];
alignas(8) uint8_t gVariable299[2];
alignas(8) uint8_t gVariable300[2];
alignas(8) uint8_t gVariable301[1];
alignas(8) uint8_t gVariable303[4];
alignas(8) uint8_t gVariable304[2];
alignas(8) uint8_t gVariable305[2];
alignas(8) uint8_t gVariable306[2];
alignas(8) uint8_t gVariable307[2];
alignas(8) uint8_t gVariable308[4];
alignas(8) uint8_t gVariable309[4];
alignas(8) uint8_t gVariable310[4];
alignas(8) uint8_t gAddressed311[8];
alignas(8) uint8_t gVariable312[2];
alignas(8) uint8_t gVariable315[2];
alignas(8) uint8_t gVariable316[4];
alignas(8) uint8_t gVariable317[2];
alignas(8) uint8_t gVariable318[2];
alignas(8) uint8_t gVariable319[2];
alignas(8) uint8_t gVariable320[4];
alignas(8) uint8_t gVariable321[4];
alignas(8) uint8_t gVariable322[kPointerSize];
alignas(8) uint8_t gVariable323[4];
alignas(8) uint8_t gVariable324[4];
alignas(8) uint8_t gVariable325[4];
alignas(8) uint8_t gVariable326[16];
alignas(8) uint8_t gVariable327[4];
alignas(8) uint8_t gVariable328[2];
alignas(8) uint8_t gVariable330[4];
alignas(8) uint8_t gVariable331[2];
alignas(8) uint8_t gVariable332[2];
alignas(8) uint8_t gVariable334[16];
alignas(8) uint8_t gVariable335[2];
alignas(8) uint8_t gVariable337[2];
alignas(8) uint8_t gVariable338[4];
alignas(8) uint8_t gVariable339[4];
alignas(8) uint8_t gVariable340[kPointerSize];
alignas(8) uint8_t gVariable341[2] = {0xFF, 0xFF}; // -1: no pairing until a tool sets it
alignas(8) uint8_t gVariable342[2] = {0xFF, 0xFF};
alignas(8) uint8_t gVariable343[2];
alignas(8) uint8_t gVariable344[2];
alignas(8) uint8_t gVariable348[16];

} // namespace

const AppGlobalCase kAppGlobalCases[kAppGlobalCount] = {
    ValueCase(2, DocumentPlace(194)),  // 0 current brush shape (paint tools)
    ValueCase(2, ProgramPlace(gVariable1)),  // 1
    ValueCase(2, ProgramPlace(gVariable2)),  // 2
    ValueCase(2, DocumentPlace(174)),  // 3
    ValueCase(2, DocumentPlace(172)),  // 4
    ValueCase(2, DocumentPlace(212)),  // 5 current layer number
    ValueCase(2, DocumentPlace(184)),  // 6 current tool number
    ValueCase(2, DocumentPlace(178)),  // 7 object records in use
    ValueCase(38, DocumentPlace(1024)),  // 8 current text attributes (a TextAttributes record)
    ValueCase(2, ProgramPlace(gVariable9)),  // 9
    ValueCase(127, ProgramPlace(gVariable10)),  // 10
    ValueCase(2, ProgramPlace(gVariable11)),  // 11
    ValueCase(2, ProgramPlace(gVariable12)),  // 12
    ValueCase(2, DocumentPlace(2150)),  // 13
    AddressCase(ProgramPlace(gAddressed14)),  // 14 address
    AddressCase(ProgramPlace(gAddressed15)),  // 15 address of menu data cached at start-up
    AddressCase(ProgramPlace(gAddressed16)),  // 16 address
    ValueCase(16, ProgramPlace(gVariable17)),  // 17 default tool message data (a tool event)
    AddressCase(ProgramPlace(gAddressed18)),  // 18 address
    ValueCase(2, DocumentPlace(7024)),  // 19
    ValueCase(1, ProgramPlace(gVariable20)),  // 20
    ValueCase(2, ProgramPlace(gVariable21)),  // 21
    ValueCase(2, ProgramPlace(gVariable22)),  // 22
    ValueCase(2, ProgramPlace(gVariable23)),  // 23
    ValueCase(2, ProgramPlace(gVariable24)),  // 24
    ValueCase(2, ProgramPlace(gVariable25)),  // 25
    ValueCase(2, DocumentPlace(214)),  // 26 layer count
    ValueCase(2, ProgramPlace(gVariable27)),  // 27 number of tools in the tool table
    ValueCase(2, ProgramPlace(gVariable28)),  // 28 number of open documents
    ValueCase(2, DocumentPlace(186)),  // 29 editing mode: 29 drawing, 30 paint editing
    AddressCase(ProgramPlace(gAddressed30)),  // 30 address
    ValueCase(4, ProgramPlace(gVariable31)),  // 31
    ValueCase(14, ProgramPlace(gVariable32)),  // 32
    ValueCase(2, DocumentPlace(104)),  // 33
    ValueCase(2, DocumentPlace(106)),  // 34
    ValueCase(2, DocumentPlace(192)),  // 35 paint object being edited
    ValueCase(2, DocumentPlace(166)),  // 36 current pen height, integer part
    ValueCase(2, DocumentPlace(164)),  // 37 current pen width, integer part
    ValueCase(2, ProgramPlace(gVariable38)),  // 38
    ValueCase(2, ProgramPlace(gVariable39)),  // 39
    ValueCase(2, DocumentPlace(216)),  // 40
    ValueCase(6, DocumentPlace(142)),  // 41 current background RGBColor
    ValueCase(6, DocumentPlace(136)),  // 42 current foreground RGBColor
    ValueCase(2, DocumentPlace(190)),  // 43 selection state
    AddressCase(ProgramPlace(gAddressed44)),  // 44 address
    ValueCase(2, DocumentPlace(118)),  // 45 number of fill patterns
    ValueCase(2, DocumentPlace(7226)),  // 46 text object being edited (-1 none)
    AddressCase(ProgramPlace(gAddressed47)),  // 47 address of the tool table handle
    ValueCase(36, ProgramPlace(gVariable48)),  // 48
    ValueCase(2, ProgramPlace(gVariable49)),  // 49
    ValueCase(36, ProgramPlace(gVariable50)),  // 50
    ValueCase(2, DocumentPlace(2844)),  // 51 wire-frame (outline view) flag
    ValueCase(2, ProgramPlace(gVariable52)),  // 52
    ValueCase(2, DocumentPlace(2848)),  // 53
    ValueCase(80, DocumentPlace(1692)),  // 54
    ValueCase(2, DocumentPlace(176)),  // 55 object table capacity
    ValueCase(68, ProgramPlace(gVariable56)),  // 56
    ValueCase(2, DocumentPlace(80)),  // 57 dash-length scaling flag
    ValueCase(2, DocumentPlace(2106)),  // 58 document change counter
    ValueCase(4, DocumentPlace(7264)),  // 59
    ValueCase(2, ProgramPlace(gVariable60)),  // 60
    ValueCase(2, DocumentPlace(180)),  // 61
    AddressCase(ProgramPlace(gAddressed62)),  // 62 address
    ValueCase(8, ProgramPlace(gVariable63)),  // 63
    ValueCase(42, DocumentPlace(982)),  // 64
    ValueCase(2, DocumentPlace(152)),  // 65
    ValueCase(2, DocumentPlace(154)),  // 66
    ValueCase(2, ProgramPlace(gVariable67)),  // 67
    ValueCase(20, ProgramPlace(gVariable68)),  // 68 ToolCapabilityMask
    ValueCase(2, DocumentPlace(7232)),  // 69
    ValueCase(1, DocumentPlace(7398)),  // 70
    ValueCase(2, ProgramPlace(gVariable71)),  // 71
    ValueCase(2, ProgramPlace(gVariable72)),  // 72 end of the second tool group in the tool table
    ValueCase(2, ProgramPlace(gVariable73)),  // 73 end of the third tool group in the tool table
    ValueCase(2, DocumentPlace(7260)),  // 74 undo kind
    ValueCase(2, DocumentPlace(158)),  // 75
    ValueCase(44, DocumentPlace(1132)),  // 76
    ValueCase(kDocumentPathBytes, DocumentPlace(2170)),  // 77 document file path
    ValueCase(2, DocumentPlace(182)),  // 78 free object records
    ValueCase(4, ProgramPlace(gVariable79)),  // 79
    ValueCase(2, DocumentPlace(76)),  // 80
    ValueCase(4, ProgramPlace(gVariable81)),  // 81
    AddressCase(ProgramPlace(gAddressed82)),  // 82 address of the open (import) FileTypeEntry list handle
    AddressCase(ProgramPlace(gAddressed83)),  // 83 address of the save (export) FileTypeEntry list handle
    ValueCase(2, ProgramPlace(gVariable84)),  // 84 number of open types
    ValueCase(2, ProgramPlace(gVariable85)),  // 85 number of save types
    ValueCase(2, ProgramPlace(gVariable86)),  // 86
    ValueCase(2, ProgramPlace(gVariable87)),  // 87
    ValueCase(2, ProgramPlace(gVariable88)),  // 88
    ValueCase(2, ProgramPlace(gVariable89)),  // 89
    ValueCase(2, ProgramPlace(gVariable90)),  // 90
    ValueCase(2, ProgramPlace(gVariable91)),  // 91
    ValueCase(2, ProgramPlace(gVariable92)),  // 92
    ValueCase(108, ProgramPlace(gVariable93)),  // 93
    ValueCase(2, DocumentPlace(2102)),  // 94
    ValueCase(2, DocumentPlace(112)),  // 95 current arrowhead index
    ValueCase(2, ProgramPlace(gVariable96)),  // 96 current dash index
    ValueCase(2, DocumentPlace(150)),  // 97
    ValueCase(2, ProgramPlace(gVariable98)),  // 98
    ValueCase(2, ProgramPlace(gVariable99)),  // 99
    ValueCase(4, ProgramPlace(gVariable100)),  // 100 GetTickCount time stamp noted before commands and tool calls
    ValueCase(2, ProgramPlace(gVariable101)),  // 101
    ValueCase(4, ProgramPlace(gVariable102)),  // 102
    ValueCase(1, DocumentPlace(7399)),  // 103
    ValueCase(1, DocumentPlace(30)),  // 104 rulers shown
    ValueCase(40, DocumentPlace(1652)),  // 105
    ValueCase(2, DocumentPlace(122)),  // 106
    ValueCase(2, DocumentPlace(1366)),  // 107
    ValueCase(2, DocumentPlace(2100)),  // 108
    ValueCase(2, DocumentPlace(1176)),  // 109
    ValueCase(2, DocumentPlace(1178)),  // 110
    ValueCase(2, DocumentPlace(1180)),  // 111
    ValueCase(2, DocumentPlace(1182)),  // 112
    ValueCase(2, ProgramPlace(gVariable113)),  // 113
    ValueCase(2, ProgramPlace(gVariable114)),  // 114
    ValueCase(4, ProgramPlace(gVariable115)),  // 115
    ValueCase(4, ProgramPlace(gVariable116)),  // 116
    ValueCase(4, ProgramPlace(gVariable117)),  // 117
    ValueCase(4, ProgramPlace(gVariable118)),  // 118
    ValueCase(4, ProgramPlace(gVariable119)),  // 119
    ValueCase(20, DocumentPlace(38)),  // 120
    ValueCase(2, DocumentPlace(170)),  // 121 current pen width, fraction
    ValueCase(2, DocumentPlace(168)),  // 122 current pen height, fraction
    ValueCase(2, DocumentPlace(8358)),  // 123
    ValueCase(2, DocumentPlace(116)),  // 124
    ValueCase(2, DocumentPlace(2048)),  // 125
    ValueCase(2, DocumentPlace(2030)),  // 126
    ValueCase(2, DocumentPlace(2032)),  // 127
    ValueCase(2, DocumentPlace(2034)),  // 128
    ValueCase(2, DocumentPlace(2044)),  // 129
    ValueCase(4, DocumentPlace(2036)),  // 130
    ValueCase(4, DocumentPlace(2040)),  // 131
    ValueCase(2, DocumentPlace(2046)),  // 132
    ValueCase(2, DocumentPlace(2096)),  // 133
    ValueCase(2, DocumentPlace(2098)),  // 134
    ValueCase(2, DocumentPlace(2104)),  // 135
    ValueCase(2, DocumentPlace(120)),  // 136
    ValueCase(10, ProgramPlace(gVariable137)),  // 137
    ValueCase(2, DocumentPlace(204)),  // 138
    ValueCase(2, ProgramPlace(gVariable139)),  // 139
    ValueCase(10, DocumentPlace(124)),  // 140 grid spacing (80-bit real)
    ValueCase(2, DocumentPlace(1364)),  // 141
    ValueCase(10, ProgramPlace(gVariable142)),  // 142
    ValueCase(10, DocumentPlace(14)),  // 143
    ValueCase(16, ProgramPlace(gVariable144)),  // 144
    ValueCase(16, ProgramPlace(gVariable145)),  // 145
    ValueCase(10, DocumentPlace(92)),  // 146 grid fraction (80-bit real)
    ValueCase(20, DocumentPlace(1632)),  // 147
    ValueCase(1, DocumentPlace(28)),  // 148 grid shown
    ValueCase(4, DocumentPlace(10)),  // 149 ruler unit
    ValueCase(2, DocumentPlace(88)),  // 150
    ValueCase(4, DocumentPlace(24)),  // 151
    ValueCase(2, ProgramPlace(gVariable152)),  // 152
    ValueCase(2, DocumentPlace(162)),  // 153 current fill index
    ValueCase(2, DocumentPlace(156)),  // 154
    ValueCase(6, ProgramPlace(gVariable155)),  // 155
    ValueCase(2, ProgramPlace(gVariable156)),  // 156
    AddressCase(ProgramPlace(gAddressed157)),  // 157 address
    ValueCase(2, ProgramPlace(gVariable158)),  // 158 tool list was fast-loaded
    ValueCase(4, ProgramPlace(gVariable159)),  // 159
    ValueCase(2, DocumentPlace(198)),  // 160
    ValueCase(2, ProgramPlace(gVariable161)),  // 161
    ValueCase(4, ProgramPlace(gVariable162)),  // 162
    ValueCase(2, ProgramPlace(gVariable163)),  // 163
    ValueCase(1, ProgramPlace(gVariable164)),  // 164
    ValueCase(2, DocumentPlace(8348)),  // 165
    ValueCase(2, DocumentPlace(8346)),  // 166
    ValueCase(2, ProgramPlace(gVariable167)),  // 167
    ValueCase(2, DocumentPlace(208)),  // 168
    ValueCase(2, ProgramPlace(gVariable169)),  // 169
    ValueCase(2, DocumentPlace(210)),  // 170
    ValueCase(2, ProgramPlace(gVariable171)),  // 171 special-rendering nesting counter
    AddressCase(DocumentPlace(8360)),  // 172 address of the document dash table (six 58-byte records)
    AddressCase(ProgramPlace(gArrowStyleTableBytes)),  // 173 address of the arrowhead array
    ValueCase(1, DocumentPlace(7731)),  // 174
    ValueCase(4, DocumentPlace(7727)),  // 175 code of the tool whose object is being edited, 0 when none
    ValueCase(1, ProgramPlace(gVariable176)),  // 176
    ValueCase(2, DocumentPlace(82)),  // 177
    ValueCase(2, ProgramPlace(gVariable178)),  // 178
    ValueCase(8, ProgramPlace(gVariable179)),  // 179
    ValueCase(2, ProgramPlace(gVariable180)),  // 180
    ValueCase(2, ProgramPlace(gVariable181)),  // 181
    ValueCase(2, ProgramPlace(gVariable182)),  // 182
    ValueCase(4, ProgramPlace(gVariable183)),  // 183
    AddressCase(ProgramPlace(gAddressed184)),  // 184 address of the pending text spec record
    ValueCase(1, DocumentPlace(7732)),  // 185
    ValueCase(4, ProgramPlace(gVariable186)),  // 186
    AddressCase(ProgramPlace(gAddressed187)),  // 187 address of the selection text spec record
    AddressCase(ProgramPlace(gAddressed188)),  // 188 address
    ValueCase(2, ProgramPlace(gVariable189)),  // 189
    ValueCase(2, DocumentPlace(206)),  // 190
    ValueCase(4, ProgramPlace(gVariable191)),  // 191 code of the tool told of file input and output
    ValueCase(8, ProgramPlace(gVariable192)),  // 192
    ValueCase(4, ProgramPlace(gVariable193)),  // 193
    ValueCase(2, ProgramPlace(gVariable194)),  // 194
    ValueCase(4, ProgramPlace(gVariable195)),  // 195
    ValueCase(1, ProgramPlace(gVariable196)),  // 196
    ValueCase(2, ProgramPlace(gVariable197)),  // 197
    ValueCase(8, DocumentPlace(1116)),  // 198
    ValueCase(2, DocumentPlace(102)),  // 199
    ValueCase(2, DocumentPlace(2108)),  // 200
    ValueCase(40, DocumentPlace(2110)),  // 201
    AddressCase(ProgramPlace(gAddressed202)),  // 202 address of menu data cached at start-up
    AddressCase(ProgramPlace(gAddressed203)),  // 203 address of the MenuHookTable handle
    ValueCase(4, ProgramPlace(gVariable204)),  // 204
    ValueCase(2, ProgramPlace(gVariable205)),  // 205
    AddressCase(ProgramPlace(gAddressed206)),  // 206 address
    ValueCase(4, ProgramPlace(gVariable207)),  // 207
    ValueCase(4, ProgramPlace(gVariable208)),  // 208
    ValueCase(2, ProgramPlace(gVariable209)),  // 209
    ValueCase(2, ProgramPlace(gVariable210)),  // 210
    ValueCase(2, ProgramPlace(gVariable211)),  // 211
    ValueCase(1, ProgramPlace(gVariable212)),  // 212
    ValueCase(2, ProgramPlace(gVariable213)),  // 213
    ValueCase(2, ProgramPlace(gVariable214)),  // 214
    AddressCase(ProgramPlace(gAddressed215)),  // 215 address
    ValueCase(2, ProgramPlace(gVariable216)),  // 216
    ValueCase(2, ProgramPlace(gVariable217)),  // 217
    ValueCase(2, ProgramPlace(gVariable218)),  // 218
    ValueCase(2, ProgramPlace(gVariable219)),  // 219
    ValueCase(2, ProgramPlace(gVariable220)),  // 220
    ValueCase(2, ProgramPlace(gVariable221)),  // 221
    ValueCase(2, ProgramPlace(gVariable222)),  // 222
    ValueCase(2, DocumentPlace(200)),  // 223
    ValueCase(1, ProgramPlace(gVariable224)),  // 224
    ValueCase(2, ProgramPlace(gVariable225)),  // 225
    ValueCase(2, ProgramPlace(gVariable226)),  // 226
    ValueCase(2, ProgramPlace(gVariable227)),  // 227
    ValueCase(1, ProgramPlace(gVariable228)),  // 228
    ValueCase(2, ProgramPlace(gVariable229)),  // 229
    ValueCase(1, DocumentPlace(135)),  // 230
    ValueCase(2, ProgramPlace(gVariable231)),  // 231
    ValueCase(4, ProgramPlace(gVariable232)),  // 232
    ValueCase(1, DocumentPlace(35)),  // 233
    ValueCase(2, DocumentPlace(114)),  // 234
    ValueCase(2, DocumentPlace(84)),  // 235
    ValueCase(2, DocumentPlace(90)),  // 236
    ValueCase(1, DocumentPlace(29)),  // 237
    ValueCase(1, DocumentPlace(31)),  // 238
    AddressCase(ProgramPlace(gAddressed239)),  // 239 address
    ValueCase(1, ProgramPlace(gVariable240)),  // 240
    ValueCase(4, ProgramPlace(gVariable241)),  // 241
    ValueCase(1, DocumentPlace(33)),  // 242
    ValueCase(2, DocumentPlace(7262)),  // 243
    ValueCase(2, DocumentPlace(7771)),  // 244
    ValueCase(1, ProgramPlace(gVariable245)),  // 245
    ValueCase(2, ProgramPlace(gVariable246)),  // 246
    ValueCase(2, ProgramPlace(gVariable247)),  // 247
    ValueCase(1, ProgramPlace(gVariable248)),  // 248
    ValueCase(4, ProgramPlace(gVariable249)),  // 249 code of the external tool that owns the pending undo
    PointerCase(DocumentPlace(offsetof(ActiveDocumentBlock, colorPairRegistry))),  // 250 cluster pointer
    PointerCase(DocumentPlace(offsetof(ActiveDocumentBlock, namedColorRegistry))),  // 251 cluster pointer
    ValueCase(4, DocumentPlace(7409)),  // 252 code of the current tool module
    ValueCase(2, ProgramPlace(gVariable253)),  // 253
    ValueCase(1, ProgramPlace(gVariable254)),  // 254
    ValueCase(2, ProgramPlace(gVariable255)),  // 255 MDI client window
    ValueCase(2, ProgramPlace(gVariable256)),  // 256 the program instance
    ValueCase(2, ProgramPlace(gVariable257)),  // 257 frame window
    ValueCase(2, ProgramPlace(gVariable258)),  // 258 active document window
    PointerCase(ProgramPlace(gVariable259)),  // 259 current drawing port
    PointerCase(ProgramPlace(gVariable260)),  // 260 port procedure table
    PointerCase(ProgramPlace(gVariable261)),  // 261 drawing-hook table
    AddressCase(DocumentPlace(0)),  // 262 the active DocumentState
    ValueCase(8, ProgramPlace(gVariable263)),  // 263
    ValueCase(2, ProgramPlace(gVariable264)),  // 264
    ValueCase(2, ProgramPlace(gVariable265)),  // 265
    ValueCase(2, ProgramPlace(gVariable266)),  // 266 last memory-manager result
    ValueCase(2, ProgramPlace(gVariable267)),  // 267
    ValueCase(2, ProgramPlace(gVariable268)),  // 268
    ValueCase(2, ProgramPlace(gVariable269)),  // 269 menu handle cached at start-up
    ValueCase(2, ProgramPlace(gVariable270)),  // 270
    ValueCase(8, ProgramPlace(gVariable271)),  // 271
    ValueCase(2, ProgramPlace(gVariable272)),  // 272
    ValueCase(2, ProgramPlace(gVariable273)),  // 273 instance that holds the resources
    ValueCase(2, DocumentPlace(2774)),  // 274
    ValueCase(264, DocumentPlace(1368)),  // 275 ruler unit records
    ValueCase(176, ProgramPlace(gVariable276)),  // 276 measurement unit table
    ValueCase(2, ProgramPlace(gVariable277)),  // 277 3-D drawing brush or pen
    ValueCase(2, ProgramPlace(gVariable278)),  // 278 3-D drawing brush or pen
    ValueCase(2, ProgramPlace(gVariable279)),  // 279
    ValueCase(2, ProgramPlace(gVariable280)),  // 280 3-D drawing brush or pen
    ValueCase(2, ProgramPlace(gVariable281)),  // 281 3-D drawing brush or pen
    ValueCase(2, ProgramPlace(gVariable282)),  // 282
    AddressCase(DocumentPlace(1772)),  // 283 address
    AddressCase(DocumentPlace(1900)),  // 284 address
    ValueCase(2, ProgramPlace(gVariable285)),  // 285
    ValueCase(2, ProgramPlace(gVariable286)),  // 286
    PointerCase(ProgramPlace(gVariable287)),  // 287 object-draw table
    ValueCase(4, ProgramPlace(gVariable288)),  // 288
    ValueCase(2, ProgramPlace(gVariable289)),  // 289
    ValueCase(4, ProgramPlace(gVariable290)),  // 290
    ValueCase(1, ProgramPlace(gVariable291)),  // 291
    ValueCase(4, ProgramPlace(gVariable292)),  // 292
    ValueCase(1, DocumentPlace(34)),  // 293
    ValueCase(2, ProgramPlace(gVariable294)),  // 294
    ValueCase(16, ProgramPlace(gVariable295)),  // 295
    ValueCase(8, ProgramPlace(gVariable296)),  // 296
    ValueCase(4, ProgramPlace(gVariable297)),  // 297 code of the tool told of text defaults and the text attribute command
    ValueCase(2, ProgramPlace(gVariable298)),  // 298
    ValueCase(2, ProgramPlace(gVariable299)),  // 299
    ValueCase(2, ProgramPlace(gVariable300)),  // 300
    ValueCase(1, ProgramPlace(gVariable301)),  // 301
    PointerCase(DocumentPlace(offsetof(ActiveDocumentBlock, fontTable))),  // 302 cluster pointer
    ValueCase(4, ProgramPlace(gVariable303)),  // 303
    ValueCase(2, ProgramPlace(gVariable304)),  // 304
    ValueCase(2, ProgramPlace(gVariable305)),  // 305
    ValueCase(2, ProgramPlace(gVariable306)),  // 306
    ValueCase(2, ProgramPlace(gVariable307)),  // 307 the program's logical palette
    ValueCase(4, ProgramPlace(gVariable308)),  // 308 code of the text extension tool; set only by tools
    ValueCase(4, ProgramPlace(gVariable309)),  // 309
    ValueCase(4, ProgramPlace(gVariable310)),  // 310
    AddressCase(ProgramPlace(gAddressed311)),  // 311 address
    ValueCase(2, ProgramPlace(gVariable312)),  // 312
    AddressCase(DocumentPlace(2880)),  // 313 address of a rotation factor (80-bit real)
    AddressCase(DocumentPlace(2870)),  // 314 address of a rotation factor (80-bit real)
    ValueCase(2, ProgramPlace(gVariable315)),  // 315
    ValueCase(4, ProgramPlace(gVariable316)),  // 316
    ValueCase(2, ProgramPlace(gVariable317)),  // 317
    ValueCase(2, ProgramPlace(gVariable318)),  // 318
    ValueCase(2, ProgramPlace(gVariable319)),  // 319
    ValueCase(4, ProgramPlace(gVariable320)),  // 320
    ValueCase(4, ProgramPlace(gVariable321)),  // 321
    PointerCase(ProgramPlace(gVariable322)),  // 322 paint tool procedure table
    ValueCase(4, ProgramPlace(gVariable323)),  // 323
    ValueCase(4, ProgramPlace(gVariable324)),  // 324
    ValueCase(4, ProgramPlace(gVariable325)),  // 325
    ValueCase(16, ProgramPlace(gVariable326)),  // 326
    ValueCase(4, ProgramPlace(gVariable327)),  // 327 the system font table handle
    ValueCase(2, ProgramPlace(gVariable328)),  // 328
    ValueCase(2, DocumentPlace(188)),  // 329
    ValueCase(4, ProgramPlace(gVariable330)),  // 330
    ValueCase(2, ProgramPlace(gVariable331)),  // 331
    ValueCase(2, ProgramPlace(gVariable332)),  // 332
    ValueCase(2, DocumentPlace(2904)),  // 333
    ValueCase(16, ProgramPlace(gVariable334)),  // 334
    ValueCase(2, ProgramPlace(gVariable335)),  // 335
    ValueCase(4, DocumentPlace(2566)),  // 336
    ValueCase(2, ProgramPlace(gVariable337)),  // 337
    ValueCase(4, ProgramPlace(gVariable338)),  // 338
    ValueCase(4, ProgramPlace(gVariable339)),  // 339 menu handle cached at start-up
    PointerCase(ProgramPlace(gVariable340)),  // 340 the shared offscreen pixel map
    ValueCase(2, ProgramPlace(gVariable341)),  // 341 tool index whose messages are first sent, plus 6000, to the paired tool
    ValueCase(2, ProgramPlace(gVariable342)),  // 342 index of the paired tool
    ValueCase(2, ProgramPlace(gVariable343)),  // 343
    ValueCase(2, ProgramPlace(gVariable344)),  // 344
    ValueCase(4, DocumentPlace(2758)),  // 345 undo buffer
    ValueCase(4, DocumentPlace(2762)),  // 346 undo buffer
    ValueCase(4, DocumentPlace(2766)),  // 347 undo buffer
    ValueCase(16, ProgramPlace(gVariable348)),  // 348
};
