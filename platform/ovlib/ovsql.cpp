// The rewrite of the program's SQL dialect for a back end (see ovsql.h).
//
// The text is cut into tokens that keep their place in the original, so that a data-file
// path (which is not SQL: backslashes, colons, options) can be handed to the table hook
// as it was written. Rewriting then walks the tokens: from lists are cut into their
// tables, and at the top level of the statement a where clause with "*=" is taken apart
// into its conditions so the outer joins can move into the from list.
#include "ovlib/ovsql.h"

#include <cstdio>
#include <cstring>

#include "ovlib/ovdbint.h"

namespace ov {

namespace {

enum class tk : uint8_t { ws, word, str, qid, bq, date, prm, punct };

struct tok {
  tk k;
  size_t b, e;   // the token's place in the text
  int depth;     // parentheses open before it
  int prm = -1;  // the placeholder's number
};

bool wordch(unsigned char c) {
  return c == '_' || c == '$' || c == '#' || c == '@' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool tokenize(std::string_view s, std::vector<tok>* out, int* nprm, std::string* err) {
  size_t i = 0;
  int depth = 0;
  *nprm = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    size_t b = i;
    tok t{tk::punct, b, b, depth};
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      while (i < s.size() && strchr(" \t\r\n", s[i])) i++;
      t.k = tk::ws;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') i++;
      t.k = tk::ws;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
      t.k = tk::ws;
    } else if (c == '\'' || c == '"' || c == '`') {
      i++;
      while (true) {
        if (i >= s.size()) {
          *err = c == '\'' ? "A text in quotes is not closed." : "A quoted name is not closed.";
          return false;
        }
        if (s[i] == c) {
          if (i + 1 < s.size() && s[i + 1] == c) {
            i += 2;
            continue;
          }
          i++;
          break;
        }
        i++;
      }
      t.k = c == '\'' ? tk::str : c == '"' ? tk::qid : tk::bq;
    } else if (c == '[' && i + 2 < s.size() && (s[i + 1] == 'd' || s[i + 1] == 'D') && s[i + 2] == '\'') {
      size_t end = s.find("']", i + 3);
      if (end == std::string_view::npos) {
        *err = "A date literal [d'...'] is not closed.";
        return false;
      }
      i = end + 2;
      t.k = tk::date;
    } else if (c == '?') {
      i++;
      t.k = tk::prm;
      t.prm = (*nprm)++;
    } else if (wordch(c)) {
      while (i < s.size() && wordch(s[i])) i++;
      t.k = tk::word;
    } else {
      static const char* const two[] = {"*=", "=*", "<>", "<=", ">=", "!=", "||", "=="};
      i++;
      for (const char* p : two)
        if (s.substr(b, 2) == p) i = b + 2;
      if (c == '(') depth++;
      if (c == ')') {
        depth--;
        t.depth = depth;
      }
    }
    t.e = i;
    out->push_back(t);
  }
  return true;
}

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

bool isany(std::string_view w, std::initializer_list<const char*> words) {
  for (const char* x : words)
    if (iequal(w, x)) return true;
  return false;
}

class rewriter {
 public:
  rewriter(std::string_view s, const sqlopts& o, sqlout* out) : s_(s), o_(o), out_(out) {}

  bool run() {
    if (!tokenize(s_, &t_, &out_->nprm, &out_->err)) return false;
    // One statement at a time on every back end (some ODBC drivers would run them all).
    for (size_t i = 0; i < t_.size(); i++)
      if (t_[i].k == tk::punct && text(i) == ";")
        for (size_t j = i + 1; j < t_.size(); j++)
          if (t_[j].k != tk::ws && !(t_[j].k == tk::punct && text(j) == ";")) {
            out_->err = "The SQL text holds more than one statement; one runs at a time.";
            return false;
          }
    size_t from = npos, where = npos, wend = t_.size(), order = npos;
    for (size_t i = 0; i < t_.size(); i++) {
      if (t_[i].depth != 0 || t_[i].k != tk::word) continue;
      std::string_view w = text(i);
      if (from == npos && iequal(w, "FROM"))
        from = i;
      else if (from != npos && where == npos && iequal(w, "WHERE"))
        where = i;
      else if (from != npos && isany(w, {"GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "LIMIT"})) {
        if (where != npos && wend == t_.size()) wend = i;
        if (order == npos && iequal(w, "ORDER")) order = i;
      }
    }
    bool outer = false;
    if (where != npos)
      for (size_t i = where + 1; i < wend; i++)
        if (t_[i].depth == 0 && t_[i].k == tk::punct && (text(i) == "*=" || text(i) == "=*")) outer = true;

    std::string& r = out_->sql;
    if (from == npos) return emit(0, t_.size(), &r);
    if (!emit(0, from, &r)) return false;
    size_t fend;
    std::vector<std::string> items, orders;
    std::string joined;
    joins_ = false;  // of the statement's own from list
    if (!fromlist(from + 1, t_.size(), &fend, &items, &orders, &joined)) return false;
    if (!outer) {
      r += text(from);
      r += joined;
      if (!emit(fend, t_.size(), &r)) return false;
    } else {
      if (fend != where || joins_) {
        out_->err = "An outer join written with *= needs a from list of plain tables.";
        return false;
      }
      if (!outerjoin(items, where, wend, &r)) return false;
      if (!emit(wend, t_.size(), &r)) return false;
    }
    // An index text orders a table's rows; it stands when the table is alone
    // and the statement asks for no order of its own.
    if (items.size() == 1 && !orders[0].empty() && order == npos) {
      while (!r.empty() && strchr(" \t\r\n;", r.back())) r.pop_back();
      r += " ORDER BY ";
      r += orders[0];
    }
    return true;
  }

 private:
  static constexpr size_t npos = size_t(-1);

  std::string_view text(size_t i) const { return s_.substr(t_[i].b, t_[i].e - t_[i].b); }

  // Tokens [b, e) in the back end's form; from lists inside are cut into their tables.
  bool emit(size_t b, size_t e, std::string* r) {
    for (size_t i = b; i < e; i++) {
      const tok& t = t_[i];
      std::string_view x = text(i);
      switch (t.k) {
        case tk::bq:
          r->push_back(o_.quote);
          for (char c : x.substr(1, x.size() - 2)) {
            r->push_back(c);
            if (c == o_.quote) r->push_back(c);
          }
          r->push_back(o_.quote);
          break;
        case tk::date: {
          std::string_view v = x.substr(3, x.size() - 5);
          bool ok = false;
          double jdn = isojdn(v, &ok);
          if (!ok) {
            out_->err = "The date literal " + std::string(x) + " is not a date.";
            return false;
          }
          if (o_.kind != sqlkind::odbc)
            *r += "'" + jdniso(jdn) + "'";
          else
            *r += "{ts '" + jdniso(jdn, true) + "'}";
          break;
        }
        case tk::prm:
          if (o_.kind == sqlkind::sqlite) {
            *r += "?" + std::to_string(t.prm + 1);
          } else {
            r->push_back('?');
            out_->prmord.push_back(t.prm);
          }
          break;
        case tk::word:
          if (iequal(x, "FROM")) {
            size_t fend;
            std::vector<std::string> items, orders;
            std::string joined;
            // A from list inside [b, e) ends there at the latest (a statement whose
            // brackets do not close would else be rewritten again at every level).
            if (!fromlist(i + 1, e, &fend, &items, &orders, &joined)) return false;
            *r += x;
            *r += joined;
            i = fend - 1;
            break;
          }
          *r += x;
          break;
        default:
          *r += x;
          break;
      }
    }
    return true;
  }

  // The from list starting at token b, before token lim at the latest: its tables
  // (rewritten, without join words) and the whole list rewritten; *end is the first token
  // after it.
  bool fromlist(size_t b, size_t lim, size_t* end, std::vector<std::string>* items, std::vector<std::string>* orders,
                std::string* joined) {
    int depth = b < lim ? t_[b].depth : 0;
    size_t i = b;
    auto stop = [&](size_t j) {
      const tok& t = t_[j];
      if (t.depth < depth) return true;
      if (t.depth > depth) return false;
      if (t.k == tk::punct && text(j) == ";") return true;
      return t.k == tk::word &&
             isany(text(j), {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "WINDOW"});
    };
    auto joinword = [&](size_t j) {
      return t_[j].depth == depth && t_[j].k == tk::word &&
             isany(text(j), {"JOIN", "LEFT", "RIGHT", "FULL", "INNER", "CROSS", "NATURAL", "OUTER", "ON", "USING"});
    };
    while (i < lim && !stop(i)) {
      // One table: up to a comma, a join word or the end of the list; the blanks around
      // it stay as they are.
      while (i < lim && t_[i].k == tk::ws) *joined += text(i++);
      size_t ib = i;
      while (i < lim && !stop(i) && !joinword(i) && !(t_[i].depth == depth && text(i) == ",")) i++;
      size_t ie = i;
      while (ie > ib && t_[ie - 1].k == tk::ws) ie--;
      std::string item = ie > ib ? std::string(s_.substr(t_[ib].b, t_[ie - 1].e - t_[ib].b)) : std::string();
      if (!item.empty()) {
        std::string sql, order;
        if (o_.tables && item[0] != '(') {
          if (!o_.tables->table(item, &sql, &order)) {
            out_->err.clear();  // the hook said why
            return false;
          }
        } else if (!emit(ib, ie, &sql)) {
          return false;
        }
        *joined += sql;
        items->push_back(trimws(sql));
        orders->push_back(order);
      }
      for (size_t k = ie; k < i; k++) *joined += text(k);
      if (i >= lim || stop(i)) break;
      if (text(i) == ",") {
        *joined += ",";
        i++;
        continue;
      }
      // Join words, then ON or USING with its condition up to the next table.
      joins_ = true;
      while (i < lim && !stop(i) && (t_[i].k == tk::ws || (joinword(i) && !isany(text(i), {"ON", "USING"}))))
        *joined += text(i++);
      if (i < lim && joinword(i)) {
        size_t cb = i;
        i++;
        while (i < lim && !stop(i) && !(t_[i].depth == depth && text(i) == ",") &&
               !(joinword(i) && !isany(text(i), {"ON", "USING", "OUTER"})))
          i++;
        size_t ce = i;
        while (ce > cb && t_[ce - 1].k == tk::ws) ce--;
        std::string cond;
        if (!emit(cb, ce, &cond)) return false;
        *joined += cond;
        for (size_t k = ce; k < i; k++) *joined += text(k);
      }
    }
    *end = i;
    return true;
  }

  // The name a table's columns are qualified with: its alias, else the last part of its name.
  static std::string tblname(const std::string& item) {
    std::vector<tok> t;
    int n;
    std::string err;
    if (!tokenize(item, &t, &n, &err)) return item;
    std::string last;
    for (const tok& x : t) {
      if (x.k != tk::word && x.k != tk::qid) continue;
      std::string w = item.substr(x.b, x.e - x.b);
      if (iequal(w, "AS")) continue;
      if (x.k == tk::qid) w = w.substr(1, w.size() - 2);
      last = w;
    }
    return last;
  }

  // FROM and WHERE of a statement whose where clause holds "*=": the tables on the
  // optional side move into LEFT JOINs with their conditions.
  bool outerjoin(const std::vector<std::string>& items, size_t where, size_t wend, std::string* r) {
    struct cond {
      size_t b, e;
      int op = -1;  // the *= or =* token
    };
    std::vector<cond> conds;
    size_t cb = where + 1;
    for (size_t i = where + 1; i <= wend; i++) {
      if (i == wend || (t_[i].depth == 0 && t_[i].k == tk::word && iequal(text(i), "AND"))) {
        conds.push_back({cb, i});
        cb = i + 1;
        continue;
      }
      if (t_[i].depth == 0 && t_[i].k == tk::word && iequal(text(i), "OR")) {
        for (size_t j = cb; j < wend && !(t_[j].depth == 0 && iequal(text(j), "AND")); j++)
          if (t_[j].depth == 0 && (text(j) == "*=" || text(j) == "=*")) {
            out_->err = "An outer join written with *= cannot stand beside OR.";
            return false;
          }
      }
    }
    for (cond& c : conds) {
      c.op = -1;
      for (size_t i = c.b; i < c.e; i++)
        if (t_[i].depth == 0 && t_[i].k == tk::punct && (text(i) == "*=" || text(i) == "=*")) c.op = int(i);
    }
    std::vector<std::string> names;
    for (const std::string& it : items) names.push_back(tblname(it));
    std::vector<std::vector<std::string>> on(items.size());
    std::vector<std::string> rest;
    for (const cond& c : conds) {
      std::string all;
      if (!emit(c.b, c.e, &all)) return false;
      if (c.op < 0) {
        if (!trimws(all).empty()) rest.push_back(trimws(all));
        continue;
      }
      std::string left, right;
      if (!emit(c.b, c.op, &left) || !emit(c.op + 1, c.e, &right)) return false;
      left = trimws(left);
      right = trimws(right);
      if (text(c.op) == "=*") std::swap(left, right);
      // The optional table is the one that qualifies the right side.
      std::string q = right;
      size_t dot = q.rfind('.');
      q = dot == std::string::npos ? std::string() : q.substr(0, dot);
      std::string qn = tblname(q);
      size_t k = 0;
      while (k < names.size() && !iequal(names[k], qn)) k++;
      if (qn.empty() || k == names.size()) {
        out_->err = "The outer join " + left + " *= " + right + " names no table of the from list.";
        return false;
      }
      on[k].push_back(left + " = " + right);
    }
    *r += "FROM ";
    bool first = true;
    for (size_t k = 0; k < items.size(); k++) {
      if (!on[k].empty()) continue;
      if (!first) *r += " CROSS JOIN ";
      *r += items[k];
      first = false;
    }
    if (first) {
      out_->err = "An outer join written with *= needs a table on its other side.";
      return false;
    }
    for (size_t k = 0; k < items.size(); k++) {
      if (on[k].empty()) continue;
      *r += "\r\n LEFT JOIN " + items[k] + " ON ";
      for (size_t j = 0; j < on[k].size(); j++) *r += (j ? " AND " : "") + on[k][j];
    }
    *r += "\r\n";
    if (!rest.empty()) {
      *r += " WHERE ";
      for (size_t j = 0; j < rest.size(); j++) *r += (j ? " AND " : "") + rest[j];
      *r += "\r\n";
    }
    return true;
  }

  std::string_view s_;
  const sqlopts& o_;
  sqlout* out_;
  std::vector<tok> t_;
  bool joins_ = false;  // a from list had join words
};

}  // namespace

bool rewritesql(std::string_view sql, const sqlopts& opts, sqlout* out) {
  out->sql.clear();
  out->prmord.clear();
  out->err.clear();
  out->nprm = 0;
  rewriter rw(sql, opts, out);
  return rw.run();
}

}  // namespace ov
