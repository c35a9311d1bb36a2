/* The engine is written against libunibreak 1.1, the version the native build links. The wasm
 * module compiles a newer libunibreak from source; its set_linebreaks_utf8 and init_linebreak
 * keep the old signatures and break values, but the class table the engine reads
 * (lb_prop_default: sorted ranges ending at a sentinel whose start is 0xFFFFFFFF, classes in the
 * 1.1 numbering) is gone, and its UTF-8 reader has a new name. This file gives both back. */
#include "linebreakdef.h"
#include "unibreakdef.h"

/* The 1.1 numbering, in its declaration order. */
enum OldClass {
  OLD_Undefined, OLD_OP, OLD_CL, OLD_CP, OLD_QU, OLD_GL, OLD_NS, OLD_EX, OLD_SY, OLD_IS, OLD_PR,
  OLD_PO, OLD_NU, OLD_AL, OLD_HL, OLD_ID, OLD_IN, OLD_HY, OLD_BA, OLD_BB, OLD_B2, OLD_ZW, OLD_CM,
  OLD_WJ, OLD_H2, OLD_H3, OLD_JL, OLD_JV, OLD_JT, OLD_RI, OLD_AI, OLD_BK, OLD_CB, OLD_CJ, OLD_CR,
  OLD_LF, OLD_NL, OLD_SA, OLD_SG, OLD_SP, OLD_XX
};

struct OldProperties {
  utf32_t start, end;
  enum OldClass prop;
};

static enum OldClass OldOf(enum LineBreakClass c) {
  switch (c) {
    case LBP_OP: return OLD_OP;   case LBP_CL: return OLD_CL;   case LBP_CP: return OLD_CP;
    case LBP_QU: return OLD_QU;   case LBP_GL: return OLD_GL;   case LBP_NS: return OLD_NS;
    case LBP_EX: return OLD_EX;   case LBP_SY: return OLD_SY;   case LBP_IS: return OLD_IS;
    case LBP_PR: return OLD_PR;   case LBP_PO: return OLD_PO;   case LBP_NU: return OLD_NU;
    case LBP_AL: return OLD_AL;   case LBP_HL: return OLD_HL;   case LBP_ID: return OLD_ID;
    case LBP_IN: return OLD_IN;   case LBP_HY: return OLD_HY;   case LBP_BA: return OLD_BA;
    case LBP_BB: return OLD_BB;   case LBP_B2: return OLD_B2;   case LBP_ZW: return OLD_ZW;
    case LBP_CM: return OLD_CM;   case LBP_WJ: return OLD_WJ;   case LBP_H2: return OLD_H2;
    case LBP_H3: return OLD_H3;   case LBP_JL: return OLD_JL;   case LBP_JV: return OLD_JV;
    case LBP_JT: return OLD_JT;   case LBP_RI: return OLD_RI;   case LBP_AI: return OLD_AI;
    case LBP_BK: return OLD_BK;   case LBP_CB: return OLD_CB;   case LBP_CJ: return OLD_CJ;
    case LBP_CR: return OLD_CR;   case LBP_LF: return OLD_LF;   case LBP_NL: return OLD_NL;
    case LBP_SA: return OLD_SA;   case LBP_SG: return OLD_SG;   case LBP_SP: return OLD_SP;
    /* Classes 1.1 did not have: emoji bases and modifiers broke as ideographs, the joiner as a
     * combining mark. */
    case LBP_EB: case LBP_EM: return OLD_ID;
    case LBP_ZWJ: return OLD_CM;
    default: return OLD_XX;
  }
}

/* The BMP's classes change at most a few thousand times; the supplementary planes add their
 * own ranges. */
struct OldProperties lb_prop_default[12000];

__attribute__((constructor)) static void BuildDefaultTable(void) {
  unsigned n = 0;
  for (utf32_t c = 0; c < 0x10000; ++c) {
    enum OldClass old = OldOf((enum LineBreakClass)lb_prop_bmp[c]);
    if (old == OLD_XX) continue;
    if (n > 0 && lb_prop_default[n - 1].end == c - 1 && lb_prop_default[n - 1].prop == old)
      lb_prop_default[n - 1].end = c;
    else
      lb_prop_default[n++] = (struct OldProperties){c, c, old};
  }
  for (unsigned i = 0; i + 1 < lb_prop_supplementary_len && n + 1 < sizeof lb_prop_default / sizeof *lb_prop_default; ++i)
    lb_prop_default[n++] = (struct OldProperties){lb_prop_supplementary[i].start, lb_prop_supplementary[i].end,
                                                  OldOf(lb_prop_supplementary[i].prop)};
  lb_prop_default[n] = (struct OldProperties){0xFFFFFFFF, 0xFFFFFFFF, OLD_Undefined};
}

utf32_t lb_get_next_char_utf8(const utf8_t* s, size_t len, size_t* ip) { return ub_get_next_char_utf8(s, len, ip); }
