// Engine records: creation by structure type, freeing by structure type, the release
// passes, and the naming of engine codes and records in traces.
#include "engine/engutl.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "base/hep.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/txtobj.h"
#include "engine/engbkt.h"
#include "engine/engcvt.h"

namespace {

// Module name passed along with each assertion report raised in this file.
constexpr const char* kmod = "engutl";

// The size of a record of the type at its fixed layout (one operand slot included), or 0
// for a type that crestr does not make.
uint16_t strsiz(uint8_t typ) {
  // A value and a code record end in an array of operand slots that sizeof does not count, so one
  // slot is added for them. The result 0 doubles as the refusal that crestr tests for, so a new
  // record type needs a case here before it can be created.
  switch (typ) {
    case STR_CTX:
      return sizeof(engctx);
    case STR_IST:
      return sizeof(sctist);
    case STR_VAL:
      return sizeof(val) + sizeof(val*);
    case STR_VBL:
      return sizeof(VBL);
    case STR_COD:
      return sizeof(COD) + sizeof(void*);
    case STR_SCT:
      return sizeof(engsct);
    case STR_BRK:
      return sizeof(struct brk);
    case STR_DEP:
      return sizeof(deplnk);
    case STR_INP:
      return sizeof(inp);
    case STR_PAG:
      return sizeof(pagref);
    default:
      return 0;
  }
}

// The full size of a record with operand slots: the base layout and one slot per operand
// beyond the first.
uint16_t opdsiz(uint8_t typ, uint8_t opdcnt) {
  // Counts 0 and 1 both give the base size, because strsiz already holds one slot. With 8-byte
  // pointers, 4 operands add 3 * 8 = 24 bytes. The largest count, 255, adds 2032 bytes, so the sum
  // stays well inside 16 bits for records of ordinary size.
  unsigned extra = opdcnt > 1 ? (opdcnt - 1u) * sizeof(void*) : 0;
  return static_cast<uint16_t>(strsiz(typ) + extra);
}

// The records the keeper holds: a value has the size of one with a single operand slot.
constexpr uint16_t reksiz(uint8_t knd) {
  // These sizes must agree with strsiz for the same record: a value or instance may come from the
  // heap or from the keeper and is handed back by this size either way.
  switch (knd) {
    case RK_VAL:
      return sizeof(val) + sizeof(val*);
    case RK_VRT:
      return sizeof(varreftxt);
    case RK_IST:
      return sizeof(sctist);
    default:
      return sizeof(objnod);
  }
}

// Every byte of a record of the kind set to b (each size known here: the fill is a few
// stores).
void fillrec(void* rec, uint8_t knd, unsigned char b) {
  switch (knd) {
    case RK_VAL:
      std::memset(rec, b, reksiz(RK_VAL));
      break;
    case RK_VRT:
      std::memset(rec, b, reksiz(RK_VRT));
      break;
    case RK_IST:
      std::memset(rec, b, reksiz(RK_IST));
      break;
    default:
      std::memset(rec, b, reksiz(RK_OBJ));
      break;
  }
}

// Takes the first kept record of the kind off its list, whose links are stored in the first bytes
// of the records themselves. The list must not be empty; both callers test hed first. unpkep runs
// before the link is read, mirroring keprec, which calls psnkep only after the link is written.
void* poprec(reckep* kep, uint8_t knd) {
  void* rec = kep->hed[knd];
  uint16_t size = reksiz(knd);
  unpkep(rec, size);
  std::memcpy(&kep->hed[knd], rec, sizeof(void*));
  --kep->cnt[knd];
  return rec;
}

// The record owns its text, so the text goes first, while the pointer to it is still readable.
// With a null keeper the record goes straight to the heap.
void frevrt(appctx* app, reckep* kep, varreftxt* p) {
  wipfretxt(app, p->txt);
  keprec(app, kep, RK_VRT, p);
}

// May run twice for one instance. The first call always empties both lists; if values still hold
// references, the instance itself stays and is only marked ISF_FREPND. The value that gives back
// the last reference then calls in again through frestrkep, finds the lists empty and the count at
// 0, and the record goes.
void freist(appctx* app, reckep* kep, sctist* ist) {
  while (varreftxt* p = ist->istvarreftxtlst) {
    // Taken off the list before it is freed, because frevrt overwrites the whole record, its nxt
    // link included.
    ist->istvarreftxtlst = p->nxt;
    // The text of a BucketTable field is its table's id: the instance held a reference.
    double id;
    // The id is read back out of the text with the field's own format, so this has to happen
    // before frevrt wipes that text. If the text does not convert, no reference is given back.
    if (p->txt && p->ref && p->ref->var && p->ref->var->typ == DT_BKT &&
        wctd(app, p->txt, getfmtcod(app, p->ref->pic), &id))
      frebkttbl(app, id);
    frevrt(app, kep, p);
  }
  while (objnod* n = ist->objvec) {
    ist->objvec = n->nxt;
    keprec(app, kep, RK_OBJ, n);
  }
  // Values kept for a later page section still point here through v->ist and count down refcnt
  // when they are freed, so the record must outlive them.
  if (ist->refcnt != 0) {
    ist->flg |= ISF_FREPND;
    ist->istvarreftxtlst = nullptr;
    ist->objvec = nullptr;
    if (trcflg & TRC_E) wrtlogf(app, "fre pnd:ist=%x:%x, refcnt=%ld\n", ptrseg(ist), ptroff(ist), ist->refcnt);
    return;
  }
  if (trcflg & TRC_E) wrtlogf(app, "freist=%x:%x\n", ptrseg(ist), ptroff(ist));
  keprec(app, kep, RK_IST, ist);
}

void frevblrec(appctx* app, VBL* vbl) {
  // The successor is read first because frestr wipes the value. The values are not unlinked one by
  // one as freval does, since the whole list goes, and no keeper is passed, so they return to the
  // heap.
  for (val* v = vbl->vblvallst; v;) {
    val* nxt = v->vblvallst;
    frestr(app, v);
    v = nxt;
  }
  vbl->vblvallst = nullptr;
  // The value read ahead is freed apart from the list, so it must not be linked into vblvallst as
  // well, or it would be freed twice.
  if (vbl->redahd) frestr(app, vbl->redahd);
  vbl->redahd = nullptr;
  // The data object and the field reference outlive the variable; clearing their back pointers
  // keeps them from pointing at the freed block.
  if (vbl->dat) vbl->dat->vbl = nullptr;
  if (vbl->ref) vbl->ref->vbl = nullptr;
  while (onesht* o = vbl->oneshtlst) {
    vbl->oneshtlst = o->nxt;
    wipfreblk(app, o, sizeof(onesht));
  }
  while (deplnk* d = vbl->wailst) {
    vbl->wailst = d->nxt;
    wipfreblk(app, d, sizeof(deplnk));
  }
  // The private code list of a lazily evaluated operand belongs to no engine section:
  // the variable is its only owner.
  while (COD* c = vbl->codhed) {
    vbl->codhed = c->nxt;
    frestr(app, c);
  }
  vbl->codtal = nullptr;
  wipfreblk(app, vbl, sizeof(VBL));
}

void freqry(appctx* app, inp* q) {
  wipfretxt(app, q->nam);
  wipfretxt(app, q->desc);
  wipfretxt(app, q->sql);
  for (char*& t : q->lgn) wipfretxt(app, t), t = nullptr;
  // The field block that names the bucket-table variable belongs to the query.
  frerec(app, q->bktsrc);
  q->bktsrc = nullptr;
  // The session may know the query in up to four places: rptqry, curqry, the list links and the
  // list tail. Each is corrected before the block is freed, and a query that is not on the list
  // simply leaves the list as it was.
  if (rptses* ses = app->wnd.actses) {
    if (ses->rptqry == q) ses->rptqry = nullptr;
    if (ses->curqry == q) ses->curqry = nullptr;
    inp* prv = nullptr;
    for (inp* cur = ses->qryhed; cur; prv = cur, cur = cur->nxt) {
      if (cur != q) continue;
      (prv ? prv->nxt : ses->qryhed) = q->nxt;
      // When the last query goes, its predecessor becomes the tail: freeing C from A, B, C makes B
      // the tail. When it was the only one, prv is null and both head and tail end up null.
      if (ses->qrytal == q) ses->qrytal = prv;
      break;
    }
  }
  for (lst* l : {&q->collst, &q->tbllst, &q->lnklst, &q->srtlst, &q->fldmap, &q->rowcac, &q->cndlst}) frelst(app, l);
  frexqt(app, q->xqt);
  fresiz(app, q->rowtyp);
  wipfreblk(app, q, sizeof(inp));
}

// Keeps a value that a later page section may still read: the first time, the value takes
// a reference on its section instance. 0 after an internal error.
int keppagval(engctx* ctx, val* v, bool pagpass) {
  const char* what = pagpass ? "fvdp" : "fvd";
  appctx* app = ctx->app;
  // VLF_ISTREF records that this value has already counted itself, so repeated passes over the
  // same value raise refcnt once. frestrkep looks at the same flag to give the reference back,
  // which keeps the two in balance.
  if (!(v->flg & VLF_ISTREF)) {
    sctist* ist = v->ist;
    // Checked before the count is touched, so that a wrong pointer does not get a number changed
    // inside some other record. The 0 ends the release pass of the caller.
    if (ist->typ != STR_IST) {
      dspasrtf(app, "strtyp=%d", 1479, kmod, ist->typ);
      return 0;
    }
    v->flg |= VLF_ISTREF;
    ++ist->refcnt;
    if (trcflg & TRC_E) {
      if (pagpass)
        wrtlogf(app, "fvdp:refcnt: val=%x:%x, refcnt=%ld\n", ptrseg(v), ptroff(v), ist->refcnt);
      else
        wrtlogf(app, "fvd:refcnt: val=%x:%x, ist=%x:%x, refcnt=%ld, i.r#=%ld, v.r#u=%ld\n", ptrseg(v), ptroff(v),
                ptrseg(ist), ptroff(ist), ist->refcnt, ist->rownum, v->vbl->rownumusd);
    }
  }
  if (trcflg & TRC_E)
    wrtlogf(app, "%s:pagskp: vbl=%x:%x, val=%x:%x\n", what, ptrseg(v->vbl), ptroff(v->vbl), ptrseg(v), ptroff(v));
  return 1;
}

// Whether a page section may still need the value: it keeps its instance alive.
bool pagneeds(const engctx* ctx, const val* v) {
  // All four conditions must hold: the variable is a page operand, the value has an instance, that
  // instance's row is not below rownumusd, and the context is not closing. With rownumusd 10, a
  // value from row 10 or 12 is kept and one from row 9 may go.
  const VBL* vbl = v->vbl;
  return (vbl->flg & VBF_PAGOPD) && v->ist && v->ist->rownum >= vbl->rownumusd && !(ctx->flg & CXF_CLS);
}

// Literals and parameters are passed over by fvd and fvdp, so those passes leave their values in
// place and they last until frectx frees the variables.
bool relvbl(const VBL* vbl) { return vbl->knd != VK_LIT && vbl->knd != VK_PRM; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Creating

void* crestr(appctx* app, uint8_t typ, uint16_t extra) {
  // Size 0 means the type is not one this function makes; that is reported as an internal error,
  // while a size that does not fit is reported as lack of memory. Both return null.
  uint16_t size = strsiz(typ);
  if (size == 0) {
    dspasrt(app, "crestr", 303, kmod);
    return nullptr;
  }
  // Written as a subtraction so that the test itself cannot wrap. For a base size of 100, extra
  // may be at most 65435; one byte more would make the 16-bit sum come out as 0.
  if (extra > 0xFFFFu - size) {  // no 16-bit block holds it
    dspnomem(app);
    return nullptr;
  }
  auto* rec = static_cast<uint8_t*>(malsiz(app, static_cast<uint16_t>(size + extra)));
  // The type sits in the first byte of the record, which is where frestrkep and the trace
  // functions look to find out what they were given.
  if (rec) rec[0] = typ;
  return rec;
}

void* crestrtyp(appctx* app, uint8_t typ) { return crestr(app, typ, 0); }

// Reuses a kept record when there is one and goes to the heap otherwise. The type byte is not set
// here, unlike in crestr, so the caller must set it before the record can be freed by type. A null
// result means that the allocation failed.
void* takrec(engctx* ctx, uint8_t knd) {
  reckep* kep = &ctx->kep;
  if (!kep->hed[knd]) return malsiz(ctx->app, reksiz(knd));
  void* rec = poprec(kep, knd);
  // A kept record still holds its 0xFF fill and the old list link; clearing it keeps these from
  // being taken for flags, counts or pointers.
  fillrec(rec, knd, 0);
  return rec;
}

// Empties the lists of all kinds back to the heap. poprec moves the head on before the block is
// wiped, so the loop condition does not read freed memory.
void frereckep(appctx* app, reckep* kep) {
  for (uint8_t k = 0; k < RK_CNT; ++k)
    while (kep->hed[k]) wipfreblk(app, poprec(kep, k), reksiz(k));
}

void keprec(appctx* app, reckep* kep, uint8_t knd, void* rec) {
  uint16_t size = reksiz(knd);
  // At most KEPREC records are kept per kind, which bounds the memory held back. Callers without a
  // context, such as frestr, pass a null keeper and have the block freed at once.
  if (!kep || kep->cnt[knd] >= KEPREC) {
    wipfreblk(app, rec, size);
    return;
  }
  // The fill has to come before the link, which is stored in the first bytes of the same record,
  // and psnkep comes last because the record may not be written after it until poprec calls
  // unpkep.
  fillrec(rec, knd, 0xFF);
  std::memcpy(rec, &kep->hed[knd], sizeof(void*));
  kep->hed[knd] = rec;
  ++kep->cnt[knd];
  psnkep(rec, size);
}

int creist(engctx* ctx, sctist** out) {
  *out = static_cast<sctist*>(takrec(ctx, RK_IST));
  if (!*out) return 0;
  (*out)->typ = STR_IST;
  // On failure *out is null and 0 is returned. The new instance is not put on any list of the
  // context; that is left to the caller.
  if (trcflg & TRC_E) wrtlogf(ctx->app, "creist=%x:%x\n", ptrseg(*out), ptroff(*out));
  return 1;
}

int creval(engctx* ctx, VBL* vbl, val** out, uint8_t opdcnt) {
  // The bytes needed beyond one operand slot: 0 for an operand count of 0 or 1, two pointers for a
  // count of 3.
  uint16_t extra = static_cast<uint16_t>(opdsiz(STR_VAL, opdcnt) - strsiz(STR_VAL));
  // Values with at most one slot have the one size that the keeper holds, and larger ones come
  // from the heap. frestrkep makes the same split on opdcnt when freeing, so opdcnt must not
  // change after creation.
  auto* v = static_cast<val*>(extra ? crestr(ctx->app, STR_VAL, extra) : takrec(ctx, RK_VAL));
  *out = v;
  if (!v) return 0;
  v->typ = STR_VAL;
  v->opdcnt = opdcnt;
  // The embedded item carries its own kind tag, and dmpitm and prtitm refuse an item without it.
  // Its data type comes from the variable and decides in frevaldat what the item owns.
  v->itm.knd = STR_ITM;
  v->itm.dattyp = vbl->dattyp;
  v->vbl = vbl;
  // A one-time mark: the variable's flag is cleared and passed on to this value, so the next value
  // created for it does not get VLF_FST too. The value is not linked into vblvallst here.
  if (vbl->flg & VBF_NXTFST) {
    vbl->flg &= ~VBF_NXTFST;
    v->flg |= VLF_FST;
  }
  return 1;
}

int crecod(engctx* ctx, COD** out, uint16_t cod, int all, int chg, int don, uint8_t opdcnt) {
  uint16_t extra = static_cast<uint16_t>(opdsiz(STR_COD, opdcnt) - strsiz(STR_COD));
  auto* c = static_cast<COD*>(crestr(ctx->app, STR_COD, extra));
  *out = c;
  if (!c) return 0;
  c->cod = cod;
  // Only the lowest bit of each argument counts, so these are to be given as 0 or 1; a 2 would set
  // nothing.
  c->flg = static_cast<uint16_t>((all & 1) * CDF_ALL | (chg & 1) * CDF_CHG | (don & 1) * CDF_DON);
  // Ties the record to the assignment current at creation. getcodfldnam follows this link to name
  // the field being computed in a trace.
  c->asslnk = ctx->curass;
  c->opdcnt = opdcnt;
  return 1;
}

int crecodsct(engctx* ctx, COD** out, engsct* sct, VBL* res, uint16_t cod, int all, int chg, int don) {
  // Section code gets four operand slots whatever the operation needs. If creation fails, nothing
  // is appended and the section's list is unchanged.
  if (!crecod(ctx, out, cod, all, chg, don, 4)) return 0;
  (*out)->resvbl = res;
  appcodsct(sct, *out);
  return 1;
}

// Appends through the tail pointer, so the list is not walked and code keeps the order in which it
// was created. From here on the section owns the record, and it is freed together with the
// section.
void appcodsct(engsct* sct, COD* rec) {
  rec->nxt = nullptr;
  if (sct->codlst.tal)
    sct->codlst.tal->nxt = rec;
  else
    sct->codlst.hed = rec;
  sct->codlst.tal = rec;
}

void applstend(void* first, void* node) {
  // Takes the address of the head pointer, not the first node, so an empty list needs no special
  // case: the head itself receives the node. This works only for nodes whose link is their first
  // member. The node's own link is not touched and must already be null, or what it points to
  // joins the list too.
  void** cur = static_cast<void**>(first);
  while (*cur) cur = static_cast<void**>(*cur);
  *cur = node;
}

// ---------------------------------------------------------------------------------------
// Freeing

void wipfretxt(appctx* app, char* txt) {
  if (!txt) return;
  // The length is taken before the fill and one byte is added so that the terminator is
  // overwritten as well. The caller's pointer is passed by value and stays as it was, so a caller
  // that goes on using the record must clear it.
  size_t n = std::strlen(txt);
  std::memset(txt, 0xFF, n + 1);
  fresiz(app, txt);
}

void wipfreblk(appctx* app, void* blk, uint16_t count) {
  // Unlike wipfretxt there is no null test, so blk must point to at least count bytes.
  std::memset(blk, 0xFF, count);
  fresiz(app, blk);
}

// Frees what the item owns and leaves the value record alone. The fields are reset afterwards, so
// a second call finds a null text or an id of 0 and does nothing; other data types own nothing.
int frevaldat(appctx* app, val* v) {
  ITM& i = v->itm;
  if (i.dattyp == DT_TXT) {
    wipfretxt(app, i.txt.ptr);
    i.txt.ptr = nullptr;
    i.txt.len = 0;
  } else if (i.dattyp == DT_BKT) {
    // An id of 0 or below names no table, so there is no reference to give back.
    if (i.dbl > 0) frebkttbl(app, i.dbl);
    i.dbl = 0;
  }
  return 1;
}

void frestr(appctx* app, void* rec) { frestrkep(app, nullptr, rec); }

// Frees by the type in the first byte, so rec must not be null. The keeper is used for values,
// instances and variable texts; the other types go to the heap whether or not one is given.
void frestrkep(appctx* app, reckep* kep, void* rec) {
  auto typ = *static_cast<const uint8_t*>(rec);
  switch (typ) {
    case STR_CTX:
      wipfreblk(app, rec, sizeof(engctx));
      break;
    case STR_IST:
      freist(app, kep, static_cast<sctist*>(rec));
      break;
    case STR_VAL: {
      auto* v = static_cast<val*>(rec);
      frevaldat(app, v);
      // Done while the value can still be read, since keprec or wipfreblk overwrites it below.
      // With two values holding a pending instance, freeing the first takes refcnt from 2 to 1 and
      // leaves the instance, and freeing the second takes it to 0 and frees it.
      if (v->flg & VLF_ISTREF) {
        sctist* ist = v->ist;
        if (--ist->refcnt == 0 && (ist->flg & ISF_FREPND)) {
          if (trcflg & TRC_E)
            wrtlogf(app, "freistrefcnt:%x:%x, val=%x:%x\n", ptrseg(ist), ptroff(ist), ptrseg(v), ptroff(v));
          frestrkep(app, kep, ist);
        }
      }
      if (v->opdcnt <= 1)
        keprec(app, kep, RK_VAL, v);
      else
        wipfreblk(app, v, opdsiz(STR_VAL, v->opdcnt));
      break;
    }
    case STR_VBL:
      frevblrec(app, static_cast<VBL*>(rec));
      break;
    case STR_COD:
      // The operand count is read for the size before wipfreblk overwrites the record.
      wipfreblk(app, rec, opdsiz(STR_COD, static_cast<COD*>(rec)->opdcnt));
      break;
    case STR_SCT: {
      // The section owns its code list and its page references, so both are emptied before its own
      // block goes. Each node is unlinked before it is freed because the wipe destroys the link.
      auto* sct = static_cast<engsct*>(rec);
      while (COD* c = sct->codlst.hed) {
        sct->codlst.hed = c->nxt;
        frestr(app, c);
      }
      while (pagref* p = sct->pagreflst) {
        sct->pagreflst = p->nxt;
        frestr(app, p);
      }
      wipfreblk(app, sct, sizeof(engsct));
      break;
    }
    case STR_BRK:
      wipfreblk(app, rec, sizeof(struct brk));
      break;
    case STR_PAG:
      wipfreblk(app, rec, sizeof(pagref));
      break;
    case STR_VRT:
      frevrt(app, kep, static_cast<varreftxt*>(rec));
      break;
    case STR_INP:
      freqry(app, static_cast<inp*>(rec));
      break;
    default:  // the record is left as it is
      dspasrtf(app, "unknown structure type=%d\n", 1370, kmod, typ);
      break;
  }
}

void freval(engctx* ctx, val* v) {
  appctx* app = ctx->app;
  if (trcflg & TRC_E) {
    wrtlogf(app, "freval: @%x:%x ", ptrseg(v), ptroff(v));
    if (v->vbl) wrtlogvbl(app, v->vbl);
    wrtlog(app, "\n");
  }
  // A value still marked VLF_OUTWHNDON is refused with an internal error and stays linked and
  // allocated.
  if (v->flg & VLF_OUTWHNDON) {
    dspasrt(app, "freval.owd", 1394, kmod);
    return;
  }
  // Takes the value out of its variable's doubly linked list: the predecessor's forward link, the
  // list head if the value was first, then the successor's back link. A value that was never
  // linked passes all three tests without effect.
  if (v->vblvalprvlst) v->vblvalprvlst->vblvallst = v->vblvallst;
  if (v->vbl && v->vbl->vblvallst == v) v->vbl->vblvallst = v->vblvallst;
  if (v->vblvallst) v->vblvallst->vblvalprvlst = v->vblvalprvlst;
  frestrkep(app, &ctx->kep, v);
}

// ---------------------------------------------------------------------------------------
// Release passes

int fvd(engctx* ctx) {
  appctx* app = ctx->app;
  // Release pass over all variables of the context. A value goes when it is done, nobody refers to
  // it, its variable does not hold it back and no page section may need it. Returning 0 leaves the
  // pass half done, with the lists still consistent.
  for (VBL* vbl = ctx->vblhed; vbl; vbl = vbl->ctxvbllst) {
    if (!relvbl(vbl)) continue;
    int cnt = 0;
    for (val* v = vbl->vblvallst; v;) {
      val* nxt = v->vblvallst;
      // A value that is its own predecessor shows a broken list, and freeing it would write the
      // list links through the wiped record, so the pass stops.
      if (v->vblvalprvlst == v) {
        dspasrt(app, nullptr, 1446, kmod);
        return 0;
      }
      if (v->refcnt == 0 && (v->flg & VLF_DON)) {
        // Counts only finished values without references, from the head of the list. With five of
        // them, VBF_KEP1 holds back the first and VBF_KEP2 the first two, leaving three to be
        // released; unfinished or referenced values do not use up a place.
        ++cnt;
        bool kept = ((vbl->flg & VBF_KEP2) && cnt <= 2) || ((vbl->flg & VBF_KEP1) && cnt == 1);
        if (!kept) {
          if (pagneeds(ctx, v)) {
            if (!keppagval(ctx, v, false)) return 0;
          } else {
            freval(ctx, v);
          }
        }
      }
      v = nxt;
    }
  }
  return 1;
}

int fvdp(engctx* ctx, engsct* sct) {
  // The release pass for one page section, limited to variables whose outsct is that section. It
  // differs from fvd: it asks neither for VLF_DON nor for the keep flags, and the page test comes
  // first, so even a value with references of its own is made to hold its instance.
  for (VBL* vbl = ctx->vblhed; vbl; vbl = vbl->ctxvbllst) {
    if (vbl->outsct != sct || !relvbl(vbl)) continue;
    for (val* v = vbl->vblvallst; v;) {
      val* nxt = v->vblvallst;
      if (pagneeds(ctx, v)) {
        if (!keppagval(ctx, v, true)) return 0;
      } else if (v->refcnt == 0) {
        freval(ctx, v);
      }
      v = nxt;
    }
  }
  return 1;
}

int frectx(engctx* ctx) {
  appctx* app = ctx->app;
  // From here on pagneeds answers no, so no value is held back for a later page while the context
  // is being taken down.
  ctx->flg |= CXF_CLS;
  // Frees the break records alone; the header and footer sections they point to are not freed by
  // that case of frestrkep.
  while (struct brk* b = ctx->brkhed) {
    ctx->brkhed = b->nxt;
    frestr(app, b);
  }
  ctx->brktal = nullptr;
  while (engsct* s = ctx->scthed) {
    ctx->scthed = s->nxt;
    frestr(app, s);
  }
  // Has to be worked out now: crscolvbl points to a variable, and the variables are freed further
  // down.
  bool crstxt = ctx->crscolvbl && ctx->crscolvbl->dattyp == DT_TXT;
  while (auto* c = static_cast<crsval*>(ctx->crslst.hed)) {
    dellstnod(&ctx->crslst, c);
    // An entry with the low bit of flg set does not have its text freed here. For a column that is
    // not text, the entry has no text to free at all.
    if (crstxt && !(c->flg & 1)) wipfretxt(app, c->txt);
    wipfreblk(app, c, sizeof(crsval));
  }
  if (ctx->crsidxvec) fresiz(app, ctx->crsidxvec);
  ctx->crsidxvec = nullptr;
  while (auto* e = static_cast<crsidxent*>(ctx->crsidxlst.hed)) {
    dellstnod(&ctx->crsidxlst, e);
    wipfreblk(app, e, sizeof(crsidxent));
  }
  while (VBL* vbl = ctx->vblhed) {
    ctx->vblhed = vbl->ctxvbllst;
    // Comes before frestr, because the way from the variable to its data object is lost once the
    // variable is wiped.
    if (vbl->dat && (vbl->dat->stsflg & DSF_PRM)) vbl->dat->stsflg &= ~DSF_ASK;
    frestr(app, vbl);
  }
  ctx->vbltal = nullptr;
  // Literals hang on a list of their own, chained through the same ctxvbllst link as the other
  // variables.
  while (VBL* vbl = ctx->litvbl) {
    ctx->litvbl = vbl->ctxvbllst;
    frestr(app, vbl);
  }
  auto inlst = [](sctist* hed, const sctist* ist) {
    for (; hed; hed = hed->nxt)
      if (hed == ist) return true;
    return false;
  };
  // The instance read ahead has usually joined the pending list by now.
  sctist* ahd = ctx->ahdist;
  // Decided before either list is freed, since afterwards there is nothing left to compare with.
  // If the instance is on a list, the loop below frees it and the separate call is skipped;
  // otherwise it would be freed twice.
  if (ahd && (inlst(ctx->isthed, ahd) || inlst(ctx->pagisthed, ahd))) ahd = nullptr;
  // The values freed above have given back their references, so an instance normally goes at once
  // here. One with a nonzero count would only be marked as pending.
  while (sctist* ist = ctx->isthed) {
    ctx->isthed = ist->nxt;
    frestr(app, ist);
  }
  ctx->isttal = nullptr;
  if (ahd) frestr(app, ahd);
  ctx->ahdist = nullptr;
  while (sctist* ist = ctx->pagisthed) {
    ctx->pagisthed = ist->nxt;
    frestr(app, ist);
  }
  ctx->pagisttal = nullptr;
  // The application holds the running context in two places, and both are cleared before the
  // record is freed.
  if (app->runctx == ctx) app->runctx = nullptr;
  if (app->wnd.runctx == ctx) app->wnd.runctx = nullptr;
  // The keeper is a member of the context, so its records must be freed before the context block
  // is wiped, or the list heads would be lost.
  frereckep(app, &ctx->kep);
  frestr(app, ctx);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Engine codes and trace names

namespace {

constexpr int32_t CODCNT = 190;
// The position in the table is the engine code, so an entry inserted in the middle would rename
// all codes after it; a null entry is a code without a name. The number comments mark every fifth
// position. getdmpknd selects by the same numbers.
const char* const codnam[CODCNT] = {
    /*   0 */ nullptr,
    nullptr,
    "VBLDEF",
    "DATTYP",
    "OUTDATTYP",
    /*   5 */ "BRKDEF",
    "SCTDEF",
    "RWLBEG",
    "CONDEF",
    nullptr,
    /*  10 */ nullptr,
    "Clear",
    "COLVBL",
    "CONVBL",
    "PRMVBL",
    /*  15 */ "SYSVBL",
    "USRVBL",
    "LITBOL",
    "LITFLT",
    "LITINT",
    /*  20 */ "LITTXT",
    "SCTBDY",
    "SCTGRPFTR",
    "SCTGRPHDR",
    "SCTRPTFTR",
    /*  25 */ "SCTRPTHDR",
    nullptr,
    "VBLREF",
    "PageNumber",
    "Date",
    /*  30 */ "Time",
    "Add",
    "Divide",
    "Multiply",
    "Power",
    /*  35 */ "Subtract",
    "Negate",
    "FLS",
    "TRU",
    "FSTROW",
    /*  40 */ "LSTROW",
    "EQL",
    "NEQ",
    "GEQ",
    "GTR",
    /*  45 */ "LEQ",
    "LSS",
    "Anf",
    "Or",
    "Not",
    /*  50 */ "Average",
    "Count",
    "PercentOfTotal",
    "Rank",
    "Sum",
    /*  55 */ "OBJLST",
    "OUTTTY",
    "RWLEND",
    "ASS",
    "BRK",
    /*  60 */ "CAS",
    "IF",
    "ELS",
    "FOR",
    "NOP",
    /*  65 */ "OUTSCT",
    "SELONE",
    "SWT",
    "NO_OUT",
    "VBLREFCON",
    /*  70 */ "OUTONC",
    "RunningSum",
    "LITNUL",
    "IsNull",
    "STM",
    /*  75 */ "RED",
    "FILSPC",
    "JOI",
    "JOIPAR",
    "JOICHD",
    /*  80 */ "PRC",
    "CAL",
    "OUTVAL",
    "RPTEND",
    "GOT",
    /*  85 */ "SEL",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    /*  90 */ nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    /*  95 */ nullptr,
    "Round",
    "RunningCount",
    nullptr,
    nullptr,
    /* 100 */ "DateToNumber",
    "DateToText",
    "NumberToDate",
    "NumberToText",
    "TextToNumber",
    /* 105 */ "TextToDate",
    "Month",
    "Day",
    "Year",
    "YMDToDate",
    /* 110 */ "Max",
    "Max2",
    "Min",
    "Min2",
    "Modulo",
    /* 115 */ "AbsoluteValue",
    "Downcase",
    "Upcase",
    "Trim",
    "Truncate",
    /* 120 */ "Length",
    "Concatenate",
    "Proper",
    "Search",
    "Extract",
    /* 125 */ "Lookup",
    "Sql",
    "Replicate",
    "UDF",
    "FormatDate",
    /* 130 */ "FormatNumber",
    nullptr,
    nullptr,
    nullptr,
    "SumAverage",
    /* 135 */ "SeriesDone",
    "RunningSumCol",
    "AvgColumn",
    "MaxColumn",
    "MinColumn",
    /* 140 */ "SumColumn",
    "CountCol",
    "SumAvgCol",
    "Icase",
    "Iif",
    /* 145 */ "Var",
    "Varp",
    "Stdev",
    "Stdevp",
    "SumVar",
    /* 150 */ "SpellNumber",
    "SpellMoney",
    "Log",
    "AddDays",
    "AddWeeks",
    /* 155 */ "AddMonths",
    "AddYears",
    "Exp",
    "Quarter",
    "SubDays",
    /* 160 */ "SubWeeks",
    "SubMonths",
    "SubYears",
    "DaysBetween",
    "DayOfWeek",
    /* 165 */ "In",
    "MonthsBetween",
    "WeeksBetween",
    "WeekOfMonth",
    "YearsBetween",
    /* 170 */ "TrilLeft",
    "DayName",
    "MonthName",
    "FV",
    "PMT",
    /* 175 */ "PV",
    "Swap",
    "WordCount",
    "Word",
    "Stuff",
    /* 180 */ "RunningDateTime",
    "VarCol",
    "VarpCol",
    "StdevCol",
    "StdevpCol",
    /* 185 */ "Half",
    "Previous",
    nullptr,
    nullptr,
    "SumVarCol",
};

}  // namespace

const char* getcodnam(appctx* app, int32_t cod) {
  // Codes outside the table and null entries are logged and give an empty text, so the result can
  // go straight into a %s.
  if (cod >= 0 && cod < CODCNT && codnam[cod]) return codnam[cod];
  wrtlogf(app, "Unknown: %ld\n", cod);
  return "";
}

const char* getcodfldnam(const COD* rec) {
  // Each link from the record to its assignment, the result variable and the data object may be
  // missing; a code outside an assignment shows as "?".
  if (!rec || !rec->asslnk || !rec->asslnk->resvbl || !rec->asslnk->resvbl->dat) return "?";
  return rec->asslnk->resvbl->dat->nam;
}

void wrtlogvbl(appctx* app, const VBL* vbl) {
  // A temporary has no field name and is shown by its number, T3 for example. A variable of
  // another kind without a data object writes nothing.
  if (vbl->knd == VK_TMP)
    wrtlogf(app, "T%d", vbl->tmpnum);
  else if (vbl->knd == VK_LIT)
    wrtlog(app, "Lit");
  else if (vbl->dat)
    wrtlog(app, vbl->dat->nam);
}

void wrtlogstr(appctx* app, const void* rec) {
  if (*static_cast<const uint8_t*>(rec) == STR_VBL) wrtlogvbl(app, static_cast<const VBL*>(rec));
  wrtlogf(app, "(%x:%x)", ptrseg(rec), ptroff(rec));
}

void wrtlogsctcap(engctx* ctx, docobj* sct) {
  char cap[SCTCAPSIZ], txt[SCTCAPSIZ];
  getsctcap(ctx->app, sct, cap, txt, 0);
  wrtlogf(ctx->app, "%s %s", cap, txt);
}

void wrtlogengsct(engctx* ctx, const engsct* sct) {
  if (sct && sct->sct)
    wrtlogsctcap(ctx, sct->sct);
  else
    wrtlog(ctx->app, "0:0");
}

// ---------------------------------------------------------------------------------------
// Rounding

void rnddbl(double* x, int n) {
  // Half a step is added away from zero and the rest is cut off. For n = 2 the step is 0.01, so
  // 2.675 becomes 2.68; for n = 0, -2.5 becomes -3; for n = -2 the step is 100 and 1250 becomes
  // 1300. A 0 takes the subtracting branch and still ends as 0.
  double s = std::pow(10.0, -n);
  *x = *x > 0 ? *x + s * 0.5 : *x - s * 0.5;
  trnstp(x, s);
}

// Cuts towards zero without rounding: with n = 2, both 2.679 and -2.679 lose their last digit and
// give 2.67 and -2.67.
void trndbl(double* x, int n) { trnstp(x, std::pow(10.0, -n)); }

void trnstp(double* x, double stp) {
  // Avoids the division by zero below. pow itself yields 0 when n is so large that the power is
  // too small for a double.
  if (stp == 0) {
    *x = 0;
    return;
  }
  double q = *x / stp;
  // The tolerance keeps quotients that are whole up to representation error from losing
  // a step (2.675 rounded to 2 places is 2.68).
  q = q > 0 ? std::floor(q + 1e-7) : std::ceil(q - 1e-7);
  *x = stp * q;
  if (*x == 0) *x = 0;  // no negative zero: -0.4 truncates to 0, not -0
}

// ---------------------------------------------------------------------------------------
// Sorting

void srtptr(engctx* ctx, void** keys, void** items, uint32_t n, uint8_t dattyp) {
  // A strict comparison: equal keys count as in order, so the inner loop stops at them. Numbers,
  // dates and bucket-table ids all go through the double branch.
  auto gtr = [dattyp](const void* a, const void* b) {
    switch (dattyp) {
      case DT_INT:
        return *static_cast<const int32_t*>(a) > *static_cast<const int32_t*>(b);
      case DT_TXT:
        return cmpstr(static_cast<const char*>(a), static_cast<const char*>(b)) > 0;
      default:
        return *static_cast<const double*>(a) > *static_cast<const double*>(b);
    }
  };
  // The type is checked once before sorting, because the comparison would read any unknown type as
  // a double. A refused type leaves both arrays as they were.
  switch (dattyp) {
    case DT_INT:
    case DT_TXT:
    case DT_NUM:
    case DT_DAT:
    case DT_BKT:
      break;
    default:
      dspasrtf(ctx->app, "%s%d", 2074, kmod, "srtptr", dattyp);
      return;
  }
  // A Shell sort in place, with the gap halved each time: 10 keys are sorted with gaps 5, 2 and 1.
  // The indexes are signed so that j can drop below 0 and end the loop. With 0 or 1 keys there is
  // no pass. Equal keys may change their order.
  for (int64_t g = n / 2; g > 0; g /= 2)
    for (int64_t i = g; i < int64_t(n); ++i)
      for (int64_t j = i - g; j >= 0 && gtr(keys[j], keys[j + g]); j -= g) {
        // Keys and items are moved together, so items[j] goes on belonging to keys[j].
        std::swap(keys[j], keys[j + g]);
        std::swap(items[j], items[j + g]);
      }
}

// ---------------------------------------------------------------------------------------
// Datatype names

char* dattypnam[7] = {};

int lodtypnam(appctx* app) {
  static const unsigned ids[7] = {S_TYPINT, S_TYPTXT, S_TYPNUM, S_TYPBOL, S_TYPDAT, S_TYPUNK, S_TYPBKT};
  for (int k = 0; k < 7; ++k) {
    // The new copy is made before the old name is freed, so a slot does not lose its name when
    // memory runs out. After a failure the earlier slots hold new names and the rest their former
    // ones; calling again replaces them all.
    char* nam = dupstr(app, lodresstr(app, ids[k]));
    if (!nam) return 0;
    if (dattypnam[k]) fresiz(app, dattypnam[k]);
    dattypnam[k] = nam;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------
// Trace dumps

namespace {

char tf(bool on) { return on ? 'T' : 'F'; }

}  // namespace

const char* nultxt(const char* txt) { return txt ? txt : "NULL"; }

void dmpval(engctx* ctx, const val* v) {
  appctx* app = ctx->app;
  if (v->typ != STR_VAL) {
    dspasrtf(app, "strtyp=%d", 842, kmod, v->typ);
    return;
  }
  wrtlogf(app, " dmpval: @%x:%x", ptrseg(v), ptroff(v));
  if (v->vbl) {
    wrtlog(app, " vbl=");
    wrtlogvbl(app, v->vbl);
    wrtlogf(app, " @%x:%x", ptrseg(v->vbl), ptroff(v->vbl));
  }
  wrtlog(app, "\n");
  wrtlogf(app, "        chg=%c, don=%c, outwhndon=%c, out=%c\n", tf(v->flg & VLF_CHG), tf(v->flg & VLF_DON),
          tf(v->flg & VLF_OUTWHNDON), tf(v->flg & VLF_OUT));
  wrtlogf(app, "        ist=%x:%x, vblvallst=%x:%x, vblvalprvlst=%x:%x\n", ptrseg(v->ist), ptroff(v->ist),
          ptrseg(v->vblvallst), ptroff(v->vblvallst), ptrseg(v->vblvalprvlst), ptroff(v->vblvalprvlst));
  const val* opd1 = v->opdcnt > 1 ? v->opd[1] : nullptr;  // a second slot exists only then
  // Slot 0 can be read even with an operand count of 0, since creval always allocates room for
  // one.
  wrtlogf(app, "\topd[0]=%x:%x, opd[1]=%x:%x, refcnt=%d\n\t", ptrseg(v->opd[0]), ptroff(v->opd[0]), ptrseg(opd1),
          ptroff(opd1), v->refcnt);
  dmpitm(ctx, &v->itm);
}

void dmpvalitm(engctx* ctx, const val* v) {
  if (v->typ != STR_VAL) {
    dspasrtf(ctx->app, "strtyp=%d", 869, kmod, v->typ);
    return;
  }
  prtitm(ctx, &v->itm);
}

void dmpitm(engctx* ctx, const ITM* itm) {
  if (itm->knd != STR_ITM) {
    dspasrtf(ctx->app, "strtyp=%d", 795, kmod, itm->knd);
    return;
  }
  wrtlogf(ctx->app, "ITM @%x:%x, val=", ptrseg(itm), ptroff(itm));
  prtitm(ctx, itm);
  wrtlog(ctx->app, "\n");
}

void prtitm(engctx* ctx, const ITM* itm) {
  appctx* app = ctx->app;
  if (itm->knd != STR_ITM) {
    dspasrtf(app, "strtyp=%d", 810, kmod, itm->knd);
    return;
  }
  // Writes the value, then its type name in brackets, and no line break, so that it can stand
  // inside a longer line. A null item still has its stored value written first, followed by
  // "NULL".
  switch (itm->dattyp) {
    case DT_INT:
      wrtlogf(app, "%ld", itm->lng);
      break;
    case DT_TXT:
      wrtlog(app, nultxt(itm->txt.ptr));
      break;
    case DT_NUM:
    case DT_BKT:
      wrtlogf(app, "%lf", itm->dbl);
      break;
    case DT_BOL:
      wrtlogf(app, "%d", itm->bol);
      break;
    case DT_DAT:
      wrtlogdat(ctx, itm->dbl);
      break;
    default:
      dspasrtf(app, "can't print value for type %d", 828, kmod, itm->dattyp);
      return;
  }
  wrtlogf(app, "%s(%s)", isnul(*itm) ? "NULL " : "", getdattypnam(itm->dattyp));
}

void dmpistlst(engctx* ctx) {
  appctx* app = ctx->app;
  wrtlog(app, "ctxistlst: ");
  for (const sctist* i = ctx->isthed; i; i = i->nxt) wrtlogf(app, "%x:%x ", ptrseg(i), ptroff(i));
  wrtlog(app, "\nPagistlst: ");
  for (const sctist* i = ctx->pagisthed; i; i = i->nxt) wrtlogf(app, "%x:%x ", ptrseg(i), ptroff(i));
  wrtlog(app, "\n");
}

void dmpvarreftxt(engctx* ctx, const varreftxt* vrt) {
  appctx* app = ctx->app;
  if (vrt->typ != STR_VRT) {
    dspasrtf(app, "strtyp=%d", 900, kmod, vrt->typ);
    return;
  }
  wrtlogf(app, "dmpvarreftxt: @%x:%x, txt=", ptrseg(vrt), ptroff(vrt));
  wrtlog(app, nultxt(vrt->txt));
  wrtlogf(app, "\n   varref=%x:%x, istvarreftxt=%x:%x\n", ptrseg(vrt->ref), ptroff(vrt->ref), ptrseg(vrt->nxt),
          ptroff(vrt->nxt));
}

namespace {

// How a code record's dump goes on after its flags, by engine code.
enum dmpknd { DK_NONE, DK_VBL, DK_R01, DK_R, DK_ASS, DK_R0, DK_RALL, DK_SCT, DK_RUNSUM, DK_VARREF, DK_R04 };

dmpknd getdmpknd(uint16_t c) {
  // Both ends of a range belong to it. The numbers are positions in codnam, so 31 to 35 are Add to
  // Subtract, shown with a result and two operands. A code that matches no group gets no lines
  // after its flags.
  auto in = [c](unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
  if (in(2, 8) || in(11, 30) || in(36, 48) || c == 55 || c == 57 || c == 59 || in(61, 64) || c == 144 || c == 165 ||
      c == 180)
    return DK_VBL;
  if (in(31, 35) || c == 127 || c == 134 || c == 136 || in(138, 140) || in(153, 156) || in(159, 163) || c == 166 ||
      c == 167 || c == 169 || c == 176 || c == 178)
    return DK_R01;
  if (c == 51 || c == 97 || c == 141) return DK_R;
  if (c == 58) return DK_ASS;
  if (c == 49 || c == 50 || in(52, 54) || c == 96 || in(100, 108) || c == 115 || c == 118 || in(150, 152) || c == 157 ||
      c == 158 || c == 164 || c == 168 || in(170, 172) || c == 177 || c == 185 || c == 186)
    return DK_R0;
  if (c == 60 || c == 128 || in(131, 133) || c == 137 || c == 142 || c == 143 || c == 179 || in(181, 184))
    return DK_RALL;
  if (c == 65) return DK_SCT;
  if (c == 71) return DK_RUNSUM;
  if (c == 82) return DK_VARREF;
  if (in(173, 175)) return DK_R04;
  return DK_NONE;
}

// An operand's name in an operand line.
void opdnam(const void* opd, char* out, uint16_t size) {
  // Emptied first, so an absent operand, or one that is not a variable, leaves a valid empty text
  // for the %s in dmpopd.
  out[0] = 0;
  if (!opd || *static_cast<const uint8_t*>(opd) != STR_VBL) return;
  auto* v = static_cast<const VBL*>(opd);
  if (v->knd == VK_TMP)
    fmtstr(out, size, "TEMPORARY T%d", v->tmpnum);
  else if (v->knd == VK_LIT)
    cpystrz(out, "LITERAL", size);
  else if (v->dat)
    cpystrz(out, v->dat->nam, size);
}

void dmpres(engctx* ctx, const COD* rec) {
  appctx* app = ctx->app;
  wrtlog(app, "    RESVBL: ");
  if (rec->resvbl) wrtlogvbl(app, rec->resvbl);
  wrtlogf(app, " @%x:%x\n", ptrseg(rec->resvbl), ptroff(rec->resvbl));
}

void dmpopd(engctx* ctx, const COD* rec, int i) {
  char nam[64];
  // The dump kinds ask for a fixed number of operands, and a record may have fewer slots. An index
  // past opdcnt is shown as a null operand instead of being read: opd[4] of a record with four
  // slots, for example.
  const void* opd = i < rec->opdcnt ? rec->opd[i] : nullptr;
  opdnam(opd, nam, sizeof nam);
  wrtlogf(ctx->app, "    OPD[%ld]: %s @%x:%x\n", i, nam, ptrseg(opd), ptroff(opd));
}

void dmpvblline(engctx* ctx, const COD* rec) {
  appctx* app = ctx->app;
  // Without one of these three flags there is nothing to tell, and the record gets no VBL line.
  if (!(rec->flg & (CDF_ALL | CDF_DON | CDF_LNK))) return;
  const VBL* res = rec->resvbl;
  auto nam = [&] {
    if (res) wrtlogvbl(app, res);
  };
  wrtlog(app, "    VBL ");
  nam();
  if (rec->flg & CDF_ALL) {
    wrtlog(app, " ALLOCATE VBL ");
    nam();
    uint16_t f = res ? res->flg : 0;
    if (f & VBF_COLCAT) wrtlog(app, "is_colcat ");
    if (f & VBF_CRS) wrtlog(app, "is_crs ");
    if (f & VBF_CRSCOLAGG) wrtlog(app, "crscolagg");
    if (f & VBF_CRSCOLAGGAVG) wrtlog(app, "crscolaggavg");
    if (f & VBF_CRSCOLAGGAVG2) wrtlog(app, "crscolaggavg2");
    wrtlog(app, ". ");
  }
  if (rec->flg & CDF_DON) wrtlog(app, " DONE.");
  if (rec->flg & CDF_LNK) {
    wrtlog(app, " LINK ");
    nam();
    wrtlog(app, " -> ");
    // Stops at the first empty slot, so the linked operands are expected without gaps. The type
    // byte is tested before an operand is treated as a variable.
    for (int i = 0; i < rec->opdcnt && rec->opd[i]; ++i) {
      if (*static_cast<const uint8_t*>(rec->opd[i]) == STR_VBL) wrtlogvbl(app, opdvbl(rec, i));
      wrtlog(app, " ");
    }
    wrtlog(app, ". ");
  }
  wrtlog(app, "\n");
}

}  // namespace

void dmprpt(engctx* ctx) {
  appctx* app = ctx->app;
  auto sct = [&](const engsct* s, const char* head) {
    if (!s) return;
    wrtlog(app, head);
    dmpcodlst(ctx, s->codlst.hed);
  };
  sct(ctx->paghdr, "\nPAGHDR:\n");
  sct(ctx->rpthdr, "\nRPTHDR:\n");
  // Headers are dumped from brkhed forwards and footers from brktal backwards, so the groups close
  // in the reverse of the order in which they open. Breaks without a header or footer are passed
  // over.
  for (const struct brk* b = ctx->brkhed; b; b = b->nxt)
    if (b->grphdr) {
      wrtlogf(app, "\nGRPHDR %d:\n", b->nstlev);
      dmpcodlst(ctx, b->grphdr->codlst.hed);
    }
  sct(ctx->bdy, "\nBODY:\n");
  for (const struct brk* b = ctx->brktal; b; b = b->prv)
    if (b->grpftr) {
      wrtlogf(app, "\nGRPFTR %d:\n", b->nstlev);
      dmpcodlst(ctx, b->grpftr->codlst.hed);
    }
  sct(ctx->rptftr, "\nRPTFTR:\n");
  sct(ctx->pagftr, "\nPAGFTR:\n");
  sct(ctx->bck, "\nBCK:\n");
}

void dmpcodlst(engctx* ctx, const COD* first) {
  for (const COD* c = first; c; c = c->nxt) dmpcod(ctx, c);
}

void dmpcod(engctx* ctx, const COD* rec) {
  appctx* app = ctx->app;
  if (rec->typ != STR_COD) {
    dspasrtf(app, "strtyp=%d", 374, kmod, rec->typ);
    return;
  }
  wrtlogf(app, "%s COD: @%x:%x, resvbl=", getcodnam(app, rec->cod), ptrseg(rec), ptroff(rec));
  // For an OUTSCT record resvbl is not followed as a variable; the DK_SCT case below shows its
  // outsct instead.
  if (rec->cod != COD_OUTSCT && rec->resvbl) wrtlogstr(app, rec->resvbl);
  for (int i = 0; i < rec->opdcnt; ++i) {
    wrtlogf(app, ", opd%d=", i);
    const void* opd = rec->opd[i];
    if (!opd) continue;
    wrtlogstr(app, opd);
    // An operand with a private code list has that code dumped in place, which calls dmpcod again
    // for each record of the list. The two marker lines show where the nested code begins and
    // ends.
    if (*static_cast<const uint8_t*>(opd) == STR_VBL && opdvbl(rec, i)->codhed) {
      wrtlog(app, "\nCODLST:\n");
      dmpcodlst(ctx, opdvbl(rec, i)->codhed);
      wrtlog(app, "\nENDCODLST\n");
    }
  }
  wrtlogf(app, ", sctcodlst=%x:%x\n", ptrseg(rec->nxt), ptroff(rec->nxt));
  uint16_t f = rec->flg;
  wrtlogf(app, "    all=%c, chg=%c, don=%c, out=%c, lnk=%c, que=%c, ref=%c, der=%c, computing='%s'\n", tf(f & CDF_ALL),
          tf(f & CDF_CHG), tf(f & CDF_DON), tf(f & CDF_OUT), tf(f & CDF_LNK), tf(f & CDF_QUE), tf(f & CDF_REF),
          tf(f & CDF_DER), getcodfldnam(rec));
  // Bounded twice: by the record's operand count and by ONESHTMAX, the limit for frconesht.
  if (f & CDF_LNK)
    for (int i = 0; i < rec->opdcnt && i < ONESHTMAX; ++i)
      if (rec->frconesht[i]) wrtlogf(app, "frconesht[%d]\n", i);
  switch (getdmpknd(rec->cod)) {
    case DK_NONE:
      break;
    case DK_VBL:
      dmpvblline(ctx, rec);
      break;
    case DK_R01:
      dmpres(ctx, rec);
      dmpopd(ctx, rec, 0);
      dmpopd(ctx, rec, 1);
      break;
    case DK_R:
      dmpres(ctx, rec);
      break;
    case DK_ASS: {
      const VBL* res = rec->resvbl;
      wrtlog(app, "    ");
      if (res) wrtlogvbl(app, res);
      wrtlog(app, " = ");
      // An assignment also shows the formula text of its field, or nothing when the result
      // variable or its data object is missing.
      wrtlog(app, res && res->dat && res->dat->fml ? res->dat->fml : "");
      wrtlog(app, "\n    ");
      if (res) dmpsctdon(ctx, res);
      wrtlog(app, "\n");
      dmpres(ctx, rec);
      dmpopd(ctx, rec, 0);
      break;
    }
    case DK_R0:
      dmpres(ctx, rec);
      dmpopd(ctx, rec, 0);
      break;
    case DK_RALL:
      dmpres(ctx, rec);
      // Empty slots are left out here, whereas DK_R04 prints all five lines even when some
      // operands are missing.
      for (int i = 0; i < rec->opdcnt; ++i)
        if (rec->opd[i]) dmpopd(ctx, rec, i);
      break;
    case DK_SCT:
      wrtlog(app, "    sct obj=");
      wrtlogengsct(ctx, rec->outsct);
      wrtlogf(app, ", sct=%lx\n", reinterpret_cast<uintptr_t>(rec->outsct));
      break;
    case DK_RUNSUM:
      dmpres(ctx, rec);
      if (rec->opd[0]) dmpopd(ctx, rec, 0);
      if (f & CDF_ALL) wrtlog(app, "    CLONE for RUNSUM\n");
      break;
    case DK_VARREF: {
      const varblk* b = rec->outref;
      wrtlogf(app, "    VARREF.id=%s @%x:%x\n", b && b->var ? b->var->nam : "NULL", ptrseg(b), ptroff(b));
      break;
    }
    case DK_R04:
      dmpres(ctx, rec);
      for (int i = 0; i < 5; ++i) dmpopd(ctx, rec, i);
      break;
  }
}

void dmpsctdon(engctx* ctx, const VBL* vbl) {
  appctx* app = ctx->app;
  wrtlog(app, "sctdon=");
  wrtlogengsct(ctx, vbl->sctdon);
  wrtlog(app, ", allsct=");
  wrtlogengsct(ctx, vbl->allsct);
  wrtlog(app, ", outsct=");
  wrtlogengsct(ctx, vbl->outsct);
}

void dmpvbl(engctx* ctx, const VBL* vbl) {
  appctx* app = ctx->app;
  if (vbl->typ != STR_VBL) {
    dspasrtf(app, "strtyp=%d", 916, kmod, vbl->typ);
    return;
  }
  wrtlogf(app, "\nVBL @%x:%x: nam=", ptrseg(vbl), ptroff(vbl));
  wrtlogvbl(app, vbl);
  wrtlog(app, ", typ=");
  switch (vbl->knd) {
    case VK_COL:
      // Shows -1 when the variable has no data object to take the column number from.
      wrtlogf(app, "Input column #%d\n", vbl->dat ? int(vbl->dat->colnum) : -1);
      break;
    case VK_PRM:
      wrtlog(app, "Parameter\n");
      break;
    case VK_SYS:
      wrtlog(app, "System\n");
      break;
    case VK_USR:
      wrtlog(app, "User\n");
      break;
    case VK_TMP:
      wrtlog(app, "Temporary\n");
      break;
    case VK_LIT:
      wrtlog(app, "Literal\n");
      break;
    default:
      wrtlogf(app, "**unknown typ=%d\n", vbl->knd);
      break;
  }
  if (const datobj* d = vbl->dat)
    wrtlogf(app, "        datobj=%x:%x, datobjvbllst=%x:%x, varref=%x:%x, colnum=%d\n", ptrseg(d), ptroff(d),
            ptrseg(vbl->datobjvbllst), ptroff(vbl->datobjvbllst), ptrseg(vbl->ref), ptroff(vbl->ref), d->colnum);
  uint16_t f = vbl->flg;
  wrtlogf(app, "        dattyp=%s, outdattyp=%s, elmrptval=%c, kep1=%c, kep2=%c, pagopd=%c, pagres=%c\n",
          getdattypnam(vbl->dattyp), getdattypnam(vbl->outdattyp), tf(f & VBF_ELMRPTVAL), tf(f & VBF_KEP1),
          tf(f & VBF_KEP2), tf(f & VBF_PAGOPD), tf(f & VBF_PAGRES));
  wrtlog(app, "        ");
  dmpsctdon(ctx, vbl);
  wrtlogf(app, "\n        ctxvbllst=%x:%x, brkvbllst=%x:%x, brk=%x:%x, notout=%c, rownumusd=%ld\n\n",
          ptrseg(vbl->ctxvbllst), ptroff(vbl->ctxvbllst), ptrseg(vbl->brkvbllst), ptroff(vbl->brkvbllst),
          ptrseg(vbl->grpbrk), ptroff(vbl->grpbrk), tf(f & VBF_NOTOUT), vbl->rownumusd);
  // Walks the variable's whole value list, so the trace shows the values in list order with their
  // links and reference counts.
  for (const val* v = vbl->vblvallst; v; v = v->vblvallst) {
    dmpval(ctx, v);
    wrtlog(app, "\n");
  }
}

void dmpist(engctx* ctx, const sctist* ist) {
  appctx* app = ctx->app;
  if (ist->typ != STR_IST) {
    dspasrtf(app, "strtyp=%d", 773, kmod, ist->typ);
    return;
  }
  wrtlogf(app, "IST @%x:%x, row#=%ld, ctxistlst=%x:%x, notdoncnt=%ld, refcnt=%ld, istvarreftxtlst=%x:%x\n", ptrseg(ist),
          ptroff(ist), ist->rownum, ptrseg(ist->nxt), ptroff(ist->nxt), ist->notdoncnt, ist->refcnt,
          ptrseg(ist->istvarreftxtlst), ptroff(ist->istvarreftxtlst));
  int i = 0;
  for (const objnod* n = ist->objvec; n; n = n->nxt, ++i) {
    // Both texts start empty for each node, so a node without a section is written as a bare "/"
    // and not with the caption of the node before it.
    char cap[SCTCAPSIZ] = "", txt[SCTCAPSIZ] = "";
    if (n->sct && n->sct->sct) getsctcap(app, n->sct->sct, cap, txt, 0);
    wrtlogf(app, "   objvec[%d]=%s/%s (%x:%x)\n", i, cap, txt, ptrseg(n->sct), ptroff(n->sct));
  }
  wrtlog(app, "\n");
}

void dmpvarref(engctx* ctx, const varblk* ref) {
  appctx* app = ctx->app;
  wrtlogf(app, "dmpvarref: @%x:%x, datobj=%s(%x:%x), vbl=(%x:%x), flg=%x\n", ptrseg(ref), ptroff(ref),
          ref->var ? ref->var->nam : "NULL", ptrseg(ref->var), ptroff(ref->var), ptrseg(ref->vbl), ptroff(ref->vbl),
          ref->fldflg);
  for (const valtxt* n = ref->val; n; n = n->nxt) wrtlogf(app, "  vrv:@%x:%x=%s\n", ptrseg(n), ptroff(n), n->txt);
}
