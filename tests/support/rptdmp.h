// A report session's document as text, for tests that compare a whole document with the
// structure they expect: page, summary, table styles, variables, queries, macros, the
// crosstab and the sections with their paragraphs, blocks and graphics, one item a line.
//
// Runs show their font as [face size b i u cN] (only what is set), then the text in
// quotes; a field is {NAME pic=... flg=N}, a subreport [sub FILE flg=N prm=(n:NAME ...)].
#pragma once

#include <string>

struct rptses;

namespace kaldotest {

std::string dmprpt(rptses* ses);
// The sections only.
std::string dmpscts(rptses* ses);

}  // namespace kaldotest
