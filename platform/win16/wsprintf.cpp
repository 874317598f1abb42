// The formatter. Each conversion is parsed here; the digits of numbers come from the C
// library's snprintf for that one conversion, which is safe because the conversion
// string is built here from checked parts and the argument has the type it names.
#include "win16/wsprintf.h"

#include <cstdio>
#include <cstring>

namespace win {

namespace {

// Expands a format string into a caller's buffer, taking values from a list of arguments that
// carry their own kind. wvsprintf walks the format once: plain characters go straight to Out, and
// each conversion is parsed into flags, width and precision, turned into text, then padded and
// copied to Out. Out is the one place that writes to the buffer, so its bounds check covers
// literals, padding and values alike.
struct Out {
  char* buf;
  size_t size;
  size_t n = 0;
  void put(char c) {
    // The last byte is kept free for the terminator, while n goes on counting past the end so that
    // finish can tell that text was cut.
    if (size && n + 1 < size) buf[n] = c;
    ++n;
  }
  void put(const char* s, size_t len) {
    for (size_t k = 0; k < len; ++k) put(s[k]);
  }
  void pad(char c, int count) {
    for (int k = 0; k < count; ++k) put(c);
  }
  int finish() {
    if (size == 0) return 0;
    // Returns the length stored, not the length wanted: with size 4 and "abcdef", n is 6, "abc" is
    // kept and the result is 3.
    size_t end = n < size ? n : size - 1;
    buf[end] = 0;
    return static_cast<int>(end);
  }
};

}  // namespace

int wvsprintf(char* buf, size_t size, const char* fmt, FmtArgs args) {
  Out out{buf, size};
  size_t next = 0;
  auto take = [&]() -> const FmtArg* { return next < args.size() ? &args[next++] : nullptr; };
  // Stands in for an argument the list does not have, so the cases below can read a->kind without
  // a null test.
  static const FmtArg missing;
  const char* p = fmt ? fmt : "";
  while (*p) {
    if (*p != '%') {
      out.put(*p++);
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out.put('%');
      ++p;
      continue;
    }
    char flags[8];
    int nflags = 0;
    while (*p && std::strchr("-+0 #", *p)) {
      if (nflags < 7) flags[nflags++] = *p;
      ++p;
    }
    flags[nflags] = 0;
    int width = -1, prec = -1;
    // A star takes its number from the same list, ahead of the value: "%*d" with 5 and 42 gives
    // three spaces and 42.
    if (*p == '*') {
      const FmtArg* a = take();
      width = a && (a->kind == FmtArg::Int || a->kind == FmtArg::UInt) ? static_cast<int>(a->i) : 0;
      ++p;
    } else {
      // The cap is applied after each digit, so a long run of digits cannot overflow the int.
      while (*p >= '0' && *p <= '9')
        width = (width < 0 ? 0 : width) * 10 + (*p++ - '0'), width = width > 4096 ? 4096 : width;
    }
    if (*p == '.') {
      ++p;
      // A dot without digits means precision 0, so "%.s" prints nothing; -1 means no dot was
      // given.
      prec = 0;
      if (*p == '*') {
        const FmtArg* a = take();
        prec = a && (a->kind == FmtArg::Int || a->kind == FmtArg::UInt) ? static_cast<int>(a->i) : 0;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') prec = prec * 10 + (*p++ - '0'), prec = prec > 4096 ? 4096 : prec;
      }
    }
    bool islong = false;
    while (*p == 'h' || *p == 'l' || *p == 'F' || *p == 'N' || *p == 'L') islong |= (*p++ == 'l');
    char conv = *p;
    if (!conv) {  // a lone % at the end
      out.put(start, std::strlen(start));
      break;
    }
    ++p;
    bool left = std::strchr(flags, '-') != nullptr;
    if (width < 0 && left) width = 0;
    const FmtArg* a = nullptr;
    if (std::strchr("diuxXoceEfgGsp", conv)) a = take();
    if (!a) a = &missing;
    char tmp[512];
    const char* text = nullptr;
    size_t len = 0;
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
      case 'c': {
        if (a->kind != FmtArg::Int && a->kind != FmtArg::UInt) {
          text = "(?)", len = 3;
          break;
        }
        if (conv == 'c') {
          tmp[0] = static_cast<char>(a->i);
          text = tmp, len = 1;
          break;
        }
        // The width is left out of spec and added by the padding below, since it may reach 4096
        // and tmp holds 512. The precision is capped at 500 for the same reason.
        char spec[24];
        std::snprintf(spec, sizeof spec, "%%%s%s%s%s", flags, prec >= 0 ? "." : "",
                      prec >= 0 ? std::to_string(prec > 500 ? 500 : prec).c_str() : "", "");
        size_t sl = std::strlen(spec);
        spec[sl++] = 'l';
        spec[sl++] = 'l';
        spec[sl++] = conv;
        spec[sl] = 0;
        if (conv == 'd' || conv == 'i') {
          long long v = a->kind == FmtArg::Int ? a->i : static_cast<long long>(a->u);
          std::snprintf(tmp, sizeof tmp, spec, v);
        } else {
          unsigned long long v = a->u;
          // A negative number printed unsigned shows its 32-bit form, as on the platform.
          if (a->kind == FmtArg::Int && a->i < 0) v = static_cast<unsigned long long>(static_cast<unsigned int>(a->i));
          std::snprintf(tmp, sizeof tmp, spec, v);
        }
        text = tmp, len = std::strlen(tmp);
        (void)islong;
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': {
        double v;
        if (a->kind == FmtArg::Dbl)
          v = a->d;
        else if (a->kind == FmtArg::Int)
          v = static_cast<double>(a->i);
        else if (a->kind == FmtArg::UInt)
          v = static_cast<double>(a->u);
        else {
          text = "(?)", len = 3;
          break;
        }
        char spec[24];
        std::snprintf(spec, sizeof spec, "%%%s.%d%c", flags, prec >= 0 ? (prec > 300 ? 300 : prec) : 6, conv);
        int w = std::snprintf(tmp, sizeof tmp, spec, v);
        // A huge value in fixed form can outgrow tmp, such as 1e308 with 300 decimals; it is then
        // printed in exponent form instead of being cut.
        if (w < 0 || static_cast<size_t>(w) >= sizeof tmp) {
          std::snprintf(tmp, sizeof tmp, "%.6e", v);
        }
        text = tmp, len = std::strlen(tmp);
        break;
      }
      case 's':
        if (a->kind == FmtArg::Str) {
          text = a->s ? a->s : "(null)";
          len = std::strlen(text);
          if (prec >= 0 && static_cast<size_t>(prec) < len) len = static_cast<size_t>(prec);
        } else {
          text = "(?)", len = 3;
        }
        break;
      case 'p':
        std::snprintf(tmp, sizeof tmp, "%p", a->kind == FmtArg::Ptr ? a->p : nullptr);
        text = tmp, len = std::strlen(tmp);
        break;
      default:  // not a form we know: copy it as it stands
        // Takes no value from the list, and continue goes on with the outer loop, past the
        // padding.
        out.put(start, static_cast<size_t>(p - start));
        continue;
    }
    int padn = width > static_cast<int>(len) ? width - static_cast<int>(len) : 0;
    bool zero = std::strchr(flags, '0') && !left && conv != 's' && conv != 'c';
    // The sign must come before the zeros: "%05d" with -42 has two to pad, puts '-', then "00",
    // then "42", giving "-0042".
    if (zero && padn && len && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) {
      out.put(text[0]);
      ++text, --len;
    }
    if (!left) out.pad(zero ? '0' : ' ', padn);
    out.put(text, len);
    if (left) out.pad(' ', padn);
  }
  return out.finish();
}

}  // namespace win
