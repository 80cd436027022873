/*
 * Answers questions about a fixed set of notehead glyphs from one constant array that is built at
 * compile time. A symbol id is turned into an array index by a single range check, and the three
 * getters go through that check before they touch the array. The search goes the other way, from a
 * name to an id, by scanning the same array. Nothing here changes at run time, so calls may come
 * in any order, and an unknown id or name gives a neutral value instead of an error.
 */
#include "qvcleancore/symbols/glyph_table.h"

#include <array>
#include <string>

#include "qvcleancore/symbols/ascii_case.h"

namespace qv {
namespace {

// One row of the table. The row does not store its symbol id, which follows from its place in the
// array alone, so moving a row gives its glyph a different id.
struct Glyph {
  // Refers to a string literal, so the view that GetName hands out stays valid for the whole run
  // of the program.
  std::string_view name;
  std::int32_t codePoint;
  float advanceWidth;
};

// The size comes from the first and last id, which gives 352 - 260 + 1 = 93 rows. One row too many
// does not compile, but one too few does: the last element would then have an empty name, code
// point 0 and width 0. When rows are added, change kLastId with them and keep the numbers at the
// line ends in step, since they are the ids. The code points follow no order, so finding a row by
// code point would need a scan.
constexpr std::array<Glyph, GlyphTable::kLastId - GlyphTable::kFirstId + 1> kGlyphs = {{
    {"noteheadblack", 0xE0A4, 1.18f},                       // 260
    {"noteheadcircledblack", 0xE0E4, 1.18f},                // 261
    {"noteheadcircledblacklarge", 0xE0E8, 1.176f},          // 262
    {"noteheadcircleddoublewhole", 0xE0E7, 2.412f},         // 263
    {"noteheadcircleddoublewholelarge", 0xE0EB, 2.216f},    // 264
    {"noteheadcircledhalf", 0xE0E5, 1.172f},                // 265
    {"noteheadcircledhalflarge", 0xE0E9, 1.18f},            // 266
    {"noteheadcircledwhole", 0xE0E6, 1.748f},               // 267
    {"noteheadcircledwholelarge", 0xE0EA, 2.164f},          // 268
    {"noteheadcircledxlarge", 0xE0EC, 1.828f},              // 269
    {"noteheadcircleslash", 0xE0F7, 1.0f},                  // 270
    {"noteheadcirclex", 0xE0B3, 0.996f},                    // 271
    {"noteheadcirclexdoublewhole", 0xE0B0, 1.688f},         // 272
    {"noteheadcirclexhalf", 0xE0B2, 1.0f},                  // 273
    {"noteheadcirclexwhole", 0xE0B1, 0.996f},               // 274
    {"noteheaddiamondblack", 0xE0DB, 0.98f},                // 275
    {"noteheaddiamondblackold", 0xE0E2, 1.16f},             // 276
    {"noteheaddiamondblackwide", 0xE0DC, 1.36f},            // 277
    {"noteheaddiamonddoublewhole", 0xE0D7, 2.304f},         // 278
    {"noteheaddiamonddoublewholeold", 0xE0DF, 1.8f},        // 279
    {"noteheaddiamondhalf", 0xE0D9, 0.98f},                 // 280
    {"noteheaddiamondhalffilled", 0xE0E3, 1.156f},          // 281
    {"noteheaddiamondhalfold", 0xE0E1, 1.164f},             // 282
    {"noteheaddiamondhalfwide", 0xE0DA, 1.372f},            // 283
    {"noteheaddiamondopen", 0xE0FC, 1.152f},                // 284
    {"noteheaddiamondwhite", 0xE0DD, 1.128f},               // 285
    {"noteheaddiamondwhitewide", 0xE0DE, 1.612f},           // 286
    {"noteheaddiamondwhole", 0xE0D8, 1.664f},               // 287
    {"noteheaddiamondwholeold", 0xE0E0, 1.172f},            // 288
    {"noteheaddoublewhole", 0xE0A0, 2.396f},                // 289
    {"noteheaddoublewholesquare", 0xE0A1, 1.664f},          // 290
    {"noteheaddoublewholewithx", 0xE0B4, 2.388f},           // 291
    {"noteheadhalf", 0xE0A3, 1.18f},                        // 292
    {"noteheadhalffilled", 0xE0FB, 1.18f},                  // 293
    {"noteheadhalfwithx", 0xE0B6, 1.176f},                  // 294
    {"noteheadheavyx", 0xE0F8, 1.54f},                      // 295
    {"noteheadheavyxhat", 0xE0F9, 1.54f},                   // 296
    {"noteheadlargearrowdownblack", 0xE0F4, 1.328f},        // 297
    {"noteheadlargearrowdowndoublewhole", 0xE0F1, 2.204f},  // 298
    {"noteheadlargearrowdownhalf", 0xE0F3, 1.44f},          // 299
    {"noteheadlargearrowdownwhole", 0xE0F2, 1.44f},         // 300
    {"noteheadlargearrowupblack", 0xE0F0, 1.328f},          // 301
    {"noteheadlargearrowupdoublewhole", 0xE0ED, 2.2f},      // 302
    {"noteheadlargearrowuphalf", 0xE0EF, 1.44f},            // 303
    {"noteheadlargearrowupwhole", 0xE0EE, 1.44f},           // 304
    {"noteheadmoonblack", 0xE0CB, 1.26f},                   // 305
    {"noteheadmoonwhite", 0xE0CA, 1.26f},                   // 306
    {"noteheadnull", 0xE0A5, 1.18f},                        // 307
    {"noteheadparenthesis", 0xE0CE, 1.18f},                 // 308
    {"noteheadparenthesisleft", 0xE0F5, 0.292f},            // 309
    {"noteheadparenthesisright", 0xE0F6, 0.292f},           // 310
    {"noteheadplusblack", 0xE0AF, 0.996f},                  // 311
    {"noteheadplusdoublewhole", 0xE0AC, 1.892f},            // 312
    {"noteheadplushalf", 0xE0AE, 1.044f},                   // 313
    {"noteheadpluswhole", 0xE0AD, 1.14f},                   // 314
    {"noteheadslashedblack1", 0xE0CF, 1.18f},               // 315
    {"noteheadslashedblack2", 0xE0D0, 1.18f},               // 316
    {"noteheadslasheddoublewhole1", 0xE0D5, 2.384f},        // 317
    {"noteheadslasheddoublewhole2", 0xE0D6, 2.384f},        // 318
    {"noteheadslashedhalf1", 0xE0D1, 1.168f},               // 319
    {"noteheadslashedhalf2", 0xE0D2, 1.172f},               // 320
    {"noteheadslashedwhole1", 0xE0D3, 1.672f},              // 321
    {"noteheadslashedwhole2", 0xE0D4, 1.672f},              // 322
    {"noteheadsquareblack", 0xE0B9, 1.252f},                // 323
    {"noteheadsquarewhite", 0xE0B8, 1.252f},                // 324
    {"noteheadtriangledownblack", 0xE0C7, 1.168f},          // 325
    {"noteheadtriangledowndoublewhole", 0xE0C3, 1.932f},    // 326
    {"noteheadtriangledownhalf", 0xE0C5, 1.14f},            // 327
    {"noteheadtriangledownwhite", 0xE0C6, 1.172f},          // 328
    {"noteheadtriangledownwhole", 0xE0C4, 1.276f},          // 329
    {"noteheadtriangleleftblack", 0xE0C0, 1.356f},          // 330
    {"noteheadtriangleleftwhite", 0xE0BF, 1.356f},          // 331
    {"noteheadtrianglerightblack", 0xE0C2, 1.356f},         // 332
    {"noteheadtrianglerightwhite", 0xE0C1, 1.356f},         // 333
    {"noteheadtrianglerounddownblack", 0xE0CD, 1.112f},     // 334
    {"noteheadtrianglerounddownwhite", 0xE0CC, 1.112f},     // 335
    {"noteheadtriangleupblack", 0xE0BE, 1.172f},            // 336
    {"noteheadtriangleupdoublewhole", 0xE0BA, 1.932f},      // 337
    {"noteheadtriangleuphalf", 0xE0BC, 1.14f},              // 338
    {"noteheadtriangleuprightblack", 0xE0C9, 1.356f},       // 339
    {"noteheadtriangleuprightwhite", 0xE0C8, 1.356f},       // 340
    {"noteheadtriangleupwhite", 0xE0BD, 1.172f},            // 341
    {"noteheadtriangleupwhole", 0xE0BB, 1.276f},            // 342
    {"noteheadvoidwithx", 0xE0B7, 1.156f},                  // 343
    {"noteheadwhole", 0xE0A2, 1.688f},                      // 344
    {"noteheadwholefilled", 0xE0FA, 1.688f},                // 345
    {"noteheadwholewithx", 0xE0B5, 1.68f},                  // 346
    {"noteheadxblack", 0xE0A9, 1.16f},                      // 347
    {"noteheadxdoublewhole", 0xE0A6, 2.184f},               // 348
    {"noteheadxhalf", 0xE0A8, 1.336f},                      // 349
    {"noteheadxornate", 0xE0AA, 0.992f},                    // 350
    {"noteheadxornateellipse", 0xE0AB, 1.0f},               // 351
    {"noteheadxwhole", 0xE0A7, 1.508f},                     // 352
}};

}  // namespace

// Both ends of the range count: 260 gives 0, 300 gives 40 (noteheadlargearrowdownwhole) and 352
// gives 92, while 259 and 353 give -1. The getters rely on a result that is not negative being a
// valid index into kGlyphs.
int GlyphTable::IndexOf(int id) { return id >= kFirstId && id <= kLastId ? id - kFirstId : -1; }

// The returned view need not be copied to be kept. For an unknown id it is empty, which no row's
// name is, so a caller can use that to tell the two cases apart.
std::string_view GlyphTable::GetName(int id) {
  const int index = IndexOf(id);
  // The sign is tested before the cast, because -1 as a std::size_t would be a huge index.
  return index < 0 ? std::string_view() : kGlyphs[static_cast<std::size_t>(index)].name;
}

// Id 260 gives 0xE0A4. No row has code point 0, so 0 clearly means that the id is not in the
// table.
std::int32_t GlyphTable::GetCodePoint(int id) {
  const int index = IndexOf(id);
  return index < 0 ? 0 : kGlyphs[static_cast<std::size_t>(index)].codePoint;
}

// Id 309 has index 49 and gives 0.292. Every row has a width above zero, so 0.0 can only come from
// an id outside the table.
float GlyphTable::GetAdvanceWidth(int id) {
  const int index = IndexOf(id);
  return index < 0 ? 0.0f : kGlyphs[static_cast<std::size_t>(index)].advanceWidth;
}

// The result can be passed straight to the getters. The 0 for an unknown name lies outside the id
// range, so they treat it as an unknown id too.
int GlyphTable::FindByName(std::string_view name) {
  // Only the argument is folded, once before the loop. The names in the table must therefore stay
  // in lower case, as a row with a capital letter could not be found.
  const std::string lower = AsciiLowerCase(name);
  // The scan goes from the first row to the last and does not depend on the alphabetical order. If
  // two rows had the same name, the lower id would win.
  for (std::size_t i = 0; i < kGlyphs.size(); ++i) {
    // The whole name has to match, so "noteheadx" finds nothing although several names begin with
    // it.
    if (kGlyphs[i].name == lower) {
      // The reverse of IndexOf: "NoteheadWhole" matches at index 84 and gives 260 + 84 = 344.
      return kFirstId + static_cast<int>(i);
    }
  }
  return 0;
}

}  // namespace qv
