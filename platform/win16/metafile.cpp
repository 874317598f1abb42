// Memory metafiles: the recording context, its object table, and the metafile bytes.
#include "win16/metafile.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "win16/gdiobj.h"
#include "win16/gmem.h"

namespace win {

// The state of one recording, held by a metafile DeviceContext from CreateMetaFile until freemeta.
// addrec appends finished records to it, metaselect and metadelete keep the object table in step
// with the slot numbers already written, and CloseMetaFile copies the records behind a header into
// a MetaFile.
struct MetaRec {
  std::vector<WORD> words;       // the records so far
  std::vector<GdiObject*> objs;  // the object table; null = a free slot
  DWORD maxrec = 3;              // the largest record (the end record has 3 words)
};

struct MetaFile {
  static constexpr uint32_t SIG = 0x4654454D;  // "METF"
  uint32_t sig = SIG;
  std::vector<WORD> words;  // header and records
};

namespace {

std::unordered_set<DeviceContext*>& metadcs = *new std::unordered_set<DeviceContext*>;  // for the whole run
std::unordered_set<MetaFile*>& metafiles = *new std::unordered_set<MetaFile*>;

// The handle is looked up by address in metafiles and not followed until it is found there.
MetaFile* mfp(HMETAFILE h) {
  if (!h) return nullptr;
  auto it = metafiles.find(h);
  return it == metafiles.end() ? nullptr : *it;
}

// The size counts its own two words and the function word, so a call with 2 parameters makes a
// record of 5. The parameters must already be in file order, last one first.
void addrec(MetaRec* m, WORD fn, const WORD* prm, size_t n) {
  DWORD size = DWORD(3 + n);
  m->words.push_back(LOWORD(size));
  m->words.push_back(HIWORD(size));
  m->words.push_back(fn);
  m->words.insert(m->words.end(), prm, prm + n);
  m->maxrec = std::max(m->maxrec, size);
}

// The slot of an object in the table, or -1.
int slotof(const MetaRec* m, const GdiObject* o) {
  // Objects are compared by address. A null object would match a free slot, so callers must pass a
  // real one.
  for (size_t i = 0; i < m->objs.size(); ++i)
    if (m->objs[i] == o) return int(i);
  return -1;
}

// The creation record of a pen or brush; false for an object metafiles cannot carry here.
bool createrec(MetaRec* m, const GdiObject* o) {
  if (o->kind == GdiKind::Pen) {
    const LOGPEN& lp = static_cast<const Pen*>(o)->lp;
    // Only x of the pen's width is kept; the word for y is 0.
    WORD prm[5] = {WORD(lp.lopnStyle), WORD(lp.lopnWidth.x), 0, LOWORD(lp.lopnColor), HIWORD(lp.lopnColor)};
    addrec(m, META_CREATEPENINDIRECT, prm, 5);
    return true;
  }
  if (o->kind == GdiKind::Brush) {
    const LOGBRUSH& lb = static_cast<const Brush*>(o)->lb;
    // Refused before anything is recorded, so metaselect fails without leaving a record or taking
    // a slot.
    if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) return false;
    WORD prm[4] = {WORD(lb.lbStyle), LOWORD(lb.lbColor), HIWORD(lb.lbColor), WORD(lb.lbHatch)};
    addrec(m, META_CREATEBRUSHINDIRECT, prm, 4);
    return true;
  }
  return false;
}

void putdword(std::vector<BYTE>& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(BYTE(v >> (8 * i)));
}

}  // namespace

void metarec(DeviceContext* dc, WORD fn, std::initializer_list<WORD> prm) {
  addrec(dc->meta, fn, prm.begin(), prm.size());
}

void metarecv(DeviceContext* dc, WORD fn, const std::vector<WORD>& prm) {
  addrec(dc->meta, fn, prm.data(), prm.size());
}

bool metaselect(DeviceContext* dc, GdiObject* o) {
  MetaRec* m = dc->meta;
  int slot = slotof(m, o);
  if (slot < 0) {
    if (!createrec(m, o)) return false;
    // A player numbers objects by the lowest free slot too, so this choice must match: with slots
    // 0 and 2 taken the object gets 1, with 0 to 2 taken the table grows and it gets 3.
    auto fre = std::find(m->objs.begin(), m->objs.end(), nullptr);
    if (fre == m->objs.end()) fre = m->objs.insert(m->objs.end(), nullptr);
    *fre = o;
    slot = int(fre - m->objs.begin());
  }
  metarec(dc, META_SELECTOBJECT, {WORD(slot)});
  return true;
}

void metadelete(GdiObject* o) {
  // One object can sit in the tables of several open recordings, so each is checked.
  for (DeviceContext* dc : metadcs) {
    int slot = slotof(dc->meta, o);
    if (slot < 0) continue;
    metarec(dc, META_DELETEOBJECT, {WORD(slot)});
    // Once cleared, a new object at the same address is not mistaken for this one.
    dc->meta->objs[size_t(slot)] = nullptr;
  }
}

void metastretch(DeviceContext* dc, int x, int y, int cx, int cy, const QImage& src, DWORD rop) {
  // In this format each scan line can be read as QRgb, whatever src used.
  QImage img = src.convertToFormat(QImage::Format_RGB32);
  int w = img.width(), h = img.height();
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
  int rowbytes = (w * 3 + 3) & ~3;
  std::vector<BYTE> dib;
  dib.reserve(size_t(40 + rowbytes * h));
  putdword(dib, 40);
  putdword(dib, DWORD(w));
  putdword(dib, DWORD(h));
  dib.push_back(1), dib.push_back(0);   // planes
  dib.push_back(24), dib.push_back(0);  // bits per pixel
  putdword(dib, 0);                     // no compression
  putdword(dib, DWORD(rowbytes * h));
  for (int i = 0; i < 4; ++i) putdword(dib, 0);  // resolution, colours used and important
  for (int row = h - 1; row >= 0; --row) {       // bottom-up
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(row));
    for (int col = 0; col < w; ++col) {
      dib.push_back(BYTE(qBlue(line[col])));
      dib.push_back(BYTE(qGreen(line[col])));
      dib.push_back(BYTE(qRed(line[col])));
    }
    for (int pad = w * 3; pad < rowbytes; ++pad) dib.push_back(0);
  }
  // Reversed order: the operation, the source's height, width and origin (the whole picture), then
  // the target's height, width, y and x.
  std::vector<WORD> prm = {LOWORD(rop), HIWORD(rop), WORD(h), WORD(w), 0, 0, WORD(cy), WORD(cx), WORD(y), WORD(x)};
  // The length is even, 40 bytes plus rows of a multiple of 4, so i + 1 stays in range.
  for (size_t i = 0; i < dib.size(); i += 2) prm.push_back(WORD(dib[i] | (dib[i + 1] << 8)));
  metarecv(dc, META_DIBSTRETCHBLT, prm);
}

void freemeta(DeviceContext* dc) {
  // Taken out first, so metadelete never meets a context whose recording is gone.
  metadcs.erase(dc);
  delete dc->meta;
  dc->meta = nullptr;
}

HDC CreateMetaFile(const char* file) {
  if (file) return nullptr;
  HDC h = newdc(DcKind::Metafile, nullptr, nullptr, 96, 96);
  DeviceContext* dc = dcp(h);
  dc->meta = new MetaRec;
  metadcs.insert(dc);
  return h;
}

HMETAFILE CloseMetaFile(HDC h) {
  DeviceContext* dc = dcp(h);
  if (!dc || !dc->meta) return nullptr;
  MetaRec* m = dc->meta;
  auto* mf = new MetaFile;
  // In words: header, records and end record, so an empty recording has 12.
  DWORD total = DWORD(9 + m->words.size() + 3);
  // The object count is the table's size, which is the most slots in use at once, because freed
  // slots are reused and the table never shrinks.
  mf->words = {1, 9, 0x0300, LOWORD(total), HIWORD(total), WORD(m->objs.size()), LOWORD(m->maxrec), HIWORD(m->maxrec),
               0};
  mf->words.insert(mf->words.end(), m->words.begin(), m->words.end());
  mf->words.insert(mf->words.end(), {3, 0, 0});
  metafiles.insert(mf);
  DeleteDC(h);
  return mf;
}

HGLOBAL GetMetaFileBits(HMETAFILE h) {
  MetaFile* mf = mfp(h);
  if (!mf) return nullptr;
  DWORD bytes = DWORD(mf->words.size() * 2);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes);
  // On this failure the metafile stays valid; it is deleted only after its bytes are copied.
  if (!g) return nullptr;
  auto* p = static_cast<BYTE*>(GlobalLock(g));
  for (size_t i = 0; i < mf->words.size(); ++i) {
    p[2 * i] = BYTE(mf->words[i]);
    p[2 * i + 1] = BYTE(mf->words[i] >> 8);
  }
  GlobalUnlock(g);
  DeleteMetaFile(h);
  return g;
}

BOOL DeleteMetaFile(HMETAFILE h) {
  MetaFile* mf = mfp(h);
  if (!mf) return FALSE;
  // From here mfp no longer finds the handle, so a second delete returns FALSE.
  metafiles.erase(mf);
  mf->sig = 0;
  delete mf;
  return TRUE;
}

}  // namespace win
