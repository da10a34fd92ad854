/*
 * Turns lines of text into commands held in a Listener, which callers then query by keyword.
 * LISTEN splits each line into words and numbers, stores them by position in WORDS and PARAM, and
 * follows include files through channels opened by IOFILE. GETINT, GETREA and EXISTS look only at
 * the command read last, as each LISTEN clears the one before. The channel being read and the echo
 * switch live in the shared listenState, not in the Listener. Errors end in RUNEND_TESK, which
 * stops the run.
 */
#include "core/run/command_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// D and E serve as exponent letters, so a token made of these characters may still fail to
// convert; LISTEN then takes it as a word.
constexpr std::string_view kNumberChars = "0123456789+-.DEde";

bool isSeparator(char c) { return c == ' ' || c == '=' || c == ':' || c == ','; }
bool endsToken(char c) { return isSeparator(c) || c == '$' || c == '!' || c == '\\'; }

std::string listenMessage(std::string_view m) { return rt::fpad(m, 35); }

void echoLine(const Listener& L, std::string_view label, std::string_view text) {
  rt::write(L.output, "(1X,A6,' <-- ',A)", {rt::fpad(label, 6), text});
}

bool allNumberChars(std::string_view t) {
  return !t.empty() && t.find_first_not_of(kNumberChars) == std::string_view::npos;
}

int cut(double v) {
  const double t = std::trunc(v);
  if (!(t < static_cast<double>(INT_MAX))) return INT_MAX;
  if (!(t > static_cast<double>(INT_MIN))) return INT_MIN;
  return static_cast<int>(t);
}

void clearCommand(Listener& L, int& w, int& p) {
  L.nwords = L.nnums = 0;
  for (std::string& s : L.WORDS) s.assign(5, ' ');
  L.PARAM.fill(0.0);
  w = p = 0;
}

// Returns the position of the first match, or 0 for none, so a repeated keyword yields its first
// value. Stored words are in upper case and the key is not converted, so it must be given in upper
// case.
int find(const Listener& L, std::string_view key) {
  const std::string k = rt::fpad(key, 5);
  for (int i = 1; i <= std::min(L.items, kListenItems); ++i)
    if (L.WORDS(i) == k) return i;
  return 0;
}

}  // namespace

void SETLUNITS(Listener& L, int input, int output) {
  L.input = input;
  L.output = output;
  // Makes the next LISTEN point the shared current channel at this input.
  L.started = 0;
}

void REWIND(Listener& L) { rt::rewind(L.input); }

void LISTEN(Listener& L, std::string_view SUBNA) {
  const bool echoOk = !rt::feq(SUBNA, "noecho");
  const bool noread = rt::feq(SUBNA, "NOREAD");
  ListenState& S = listenState;
  if (L.started == 0) {
    S.current = L.input;
    L.started = 1;
  }
  int w = 0, p = 0;
  L.text.assign(151, ' ');
  clearCommand(L, w, p);

  for (;;) {
    std::string line;
    // A failed read inside an include file closes it and goes back one level, from the second
    // include to the first or from the first to the main input. At the end of the main input the
    // run stops.
    if (!rt::readRecord(S.current, line)) {
      if (S.current != L.input && (S.current == L.include1 || S.current == L.include2)) {
        const bool second = S.current == L.include2 && L.include2 != 0;
        rt::close(S.current);
        if (second) {
          L.include2 = 0;
          S.current = L.include1;
        } else {
          L.include1 = 0;
          S.current = L.input;
        }
        if (S.echo && echoOk) echoLine(L, "LISTEN", "END OF INCLUDE FILE");
        continue;
      }
      RUNEND_TESK(listenMessage("LISTEN: END OF FILE DETECTED"));
    }
    // Only the first 150 characters of a line are used; the padding leaves at least one blank at
    // the end.
    L.text = rt::fpad(line.substr(0, std::min<std::size_t>(line.size(), 150)), 151);
    const std::string_view txt = rt::rtrim(L.text);
    const int wordsBefore = L.nwords, numsBefore = L.nnums;
    bool continued = false;
    bool includeDone = false;

    std::size_t i = 0;
    while (i < txt.size()) {
      while (i < txt.size() && (isSeparator(txt[i]) || txt[i] == '_')) ++i;
      if (i >= txt.size()) break;
      // The rest of the line is a remark, so a backslash after this character does not continue
      // the command.
      if (txt[i] == '$' || txt[i] == '!') break;
      if (txt[i] == '\\') {
        continued = true;
        break;
      }
      const std::size_t start = i;
      while (i < txt.size() && !endsToken(txt[i])) ++i;
      const std::string_view tok = txt.substr(start, i - start);
      std::optional<double> num;
      if (allNumberChars(tok)) num = rt::parseNumber(tok);
      if (num) {
        ++L.nnums;
        // A number takes the position of the word just before it, and further numbers move on by
        // one. "LOAD 3 4 MASS 5" puts LOAD and 3 at position 1, 4 at 2, and MASS and 5 at 3.
        p = std::max(p + 1, w);
        if (p > kListenItems) RUNEND_TESK(listenMessage("LISTEN: TOO MANY PARAM IN COMMAND"));
        L.PARAM(p) = *num;
      } else {
        ++L.nwords;
        // A word goes past every position used so far, so it never lands on an earlier number.
        w = std::max(w + 1, p + 1);
        if (w > kListenItems) RUNEND_TESK(listenMessage("LISTEN: TOO MANY WORDS IN COMMAND"));
        std::string word;
        // Underscores are dropped before the cut to five characters: "time_step" becomes "TIMES".
        for (char c : tok)
          if (c != '_' && word.size() < 5) word += c;
        word = rt::fpad(word, 5);
        UPCASE(L, word);
        L.WORDS(w) = word;
      }

      // TITLE and INCLUDE are recognised only as the first token of a command, before any number.
      if (L.nwords == 1 && L.nnums == 0) {
        const bool title = L.WORDS(1) == "TITLE";
        const bool include = !noread && rt::startsWith(L.WORDS(1), "INCLU");
        if (title || include) {
          if (S.echo && echoOk) echoLine(L, "listen", txt);
          std::size_t r = i;
          while (r < txt.size() && isSeparator(txt[r])) ++r;
          const std::string rest(txt.substr(std::min(r, txt.size())));
          if (rest.empty()) RUNEND_TESK(listenMessage("LISTEN: BLANK IS ILEGAL HEAR"));
          L.text = rt::fpad(rest, 151);
          if (title) {
            L.items = std::max(w, p);
            return;
          }
          const std::string file = rest.substr(0, rest.find(' '));
          L.text = rt::fpad(file, 151);
          // Two levels are kept; a third would lose the way back to the first.
          if (S.current == L.include2 && L.include2 != 0)
            RUNEND_TESK(listenMessage("LISTEN: INCLUDE NESTED TOO DEEP"));
          int ch = 0;
          IOFILE(0, ch, file, "LISTEN_INCLUDE", "old", "formatted");
          // From the main input the new file takes the first level, from the first include the
          // second.
          if (S.current == L.include1 && L.include1 != 0)
            L.include2 = ch;
          else
            L.include1 = ch;
          S.current = ch;
          // Drops the include word itself, so the new file starts with an empty command.
          clearCommand(L, w, p);
          includeDone = true;
          break;
        }
        if (noread) {
          continued = false;
          L.nwords = 1;
        }
      }
    }
    if (includeDone) continue;

    // Compares with the counts before this line: a blank or remark line adds nothing and does not
    // end a command that is being continued.
    const bool gotToken = L.nwords != wordsBefore || L.nnums != numsBefore;
    // An ECHO command is carried out here and never reaches the caller; any second word other than
    // OFF switches the echo on.
    if (L.nwords == 2 && L.nnums == 0 && L.WORDS(1) == "ECHO ") {
      S.echo = L.WORDS(2) != "OFF  ";
      if (echoOk) echoLine(L, "LISTEN", S.echo ? "ECHO ON" : "ECHO OFF");
      clearCommand(L, w, p);
      continue;
    }
    if (gotToken && S.echo && echoOk) {
      std::string shown(txt);
      if (continued) shown = std::string(rt::rtrim(txt.substr(0, txt.find('\\')))) + " /";
      echoLine(L, SUBNA, shown);
    }
    if (!gotToken || continued) continue;
    // The highest position used by a word or a number, which bounds the search in find.
    L.items = std::max(w, p);
    return;
  }
}

namespace {
// A keyword absent from the command: its default, unless the description
// marks it compulsory ("!" or "*" first), which ends the run.
void absent(const Listener& L, std::string_view key, std::string_view desc, std::string_view who) {
  // Returning here lets the caller hand back its default.
  if (!rt::startsWith(desc, "!") && !rt::startsWith(desc, "*")) return;
  rt::writeRecord(L.output, "");
  rt::write(L.output, "(4X,'*** ERROR: ',A5,' = ',A)", {rt::fpad(key, 5), rt::fpad(desc.substr(1), 34)});
  rt::write(L.output, "(15X,'IS A COMPULSORY PARAMETER. SPECIFY IT !')");
  RUNEND_TESK(std::string(who) + ": COMPULSORY PARAM. NOT FOUND");
}
}  // namespace

int GETINT(Listener& L, std::string_view key, int def, std::string_view desc) {
  // The default serves only when the keyword is missing. A keyword given without a number yields
  // 0, because PARAM is cleared for each command.
  if (int i = find(L, key)) return cut(L.PARAM(i));
  absent(L, key, desc, "GETINT");
  return def;
}

double GETREA(Listener& L, std::string_view key, double def, std::string_view desc) {
  if (int i = find(L, key)) return L.PARAM(i);
  absent(L, key, desc, "GETREA");
  return def;
}

bool EXISTS(const Listener& L, std::string_view key) { return find(L, key) != 0; }

// The members are references into L, so they show the next command after another LISTEN and must
// not outlive L.
ListenArrays GETARRS(Listener& L) { return {L.WORDS, L.PARAM, L.nnums, L.nwords}; }

void UPCASE(Listener&, std::string& word) {
  for (std::size_t i = 0; i < std::min<std::size_t>(5, word.size()); ++i)
    if (word[i] >= 'a' && word[i] <= 'z') word[i] = static_cast<char>(word[i] - 'a' + 'A');
}

void DECOD1(Listener&, int n, std::string_view, std::string_view token, int& ierr, double& value) {
  // With n zero or negative the head is empty and the character test passes; the conversion below
  // still decides.
  const std::string_view head = token.substr(0, std::min<std::size_t>(token.size(), n > 0 ? n : 0));
  if (head.find_first_not_of(kNumberChars) != std::string_view::npos) {
    ierr = 1;
    return;
  }
  const std::string_view t = rt::rtrim(token.substr(0, std::min<std::size_t>(token.size(), 151)));
  const std::size_t s = t.find_first_not_of(' ');
  std::optional<double> v = s == std::string_view::npos ? std::nullopt : rt::parseNumber(t.substr(s));
  if (!v) {
    // On either failure value is left as the caller had it.
    ierr = 1;
    return;
  }
  ierr = 0;
  value = *v;
}

void IOFILE(int task, int& channel, std::string_view file, std::string_view label, std::string_view status,
            std::string_view form, std::string_view position) {
  if (task == 0) {
    // Numbers only count up, from 11 after a reset, and closing a channel does not give its number
    // back.
    channel = ++listenState.lastChannel;
    std::string name(rt::rtrim(file));
    name.erase(0, name.find_first_not_of(' '));
    rt::OpenSpec spec;
    const std::string st = rt::upper(rt::rtrim(status));
    spec.status = st == "OLD" ? rt::Status::Old : st == "REPLACE" ? rt::Status::Replace : rt::Status::Unknown;
    spec.form = rt::upper(rt::rtrim(form)) == "UNFORMATTED" ? rt::Form::Unformatted : rt::Form::Formatted;
    spec.position = rt::upper(rt::rtrim(position)) == "APPEND" ? rt::Position::Append : rt::Position::AsIs;
    if (!rt::open(channel, name, spec, false))
      RUNEND_TESK("ERROR WHEN OPENING THE " + std::string(rt::rtrim(label)) + " FILE");
  } else if (task == 2) {
    rt::close(channel);
  }
}

void RUNEND_INIT(int channel) { listenState.reportChannel = channel; }

void RUNEND_TESK(std::string_view message) {
  const int rep = listenState.reportChannel;
  // Channels 0 and 6 count as open without asking the runtime; any other must be open, or the
  // report goes to channel 6 alone.
  const bool repOpen = rep == 0 || rep == 6 || rt::isOpen(rep);
  if (rt::rtrim(message) == "O.K.!") {
    for (int unit : {rep, 6}) {
      rt::write(unit, "(/,/,'     * * * END OF ANALYSIS * * *',/)");
    }
    return;
  }
  if (repOpen) {
    if (rep == 2) noteErrorBlock();
    rt::write(rep, "(/,/,5X,34('* '),/,/,25X,'AN ERROR HAS BEEN DETECTED:',/)");
    rt::write(rep, "(/,5X,A,/)", {message});
  }
  // The error also goes to channel 6, so it appears even when the report channel is closed.
  rt::writeRecord(6, "");
  rt::write(6, "(5X,'AN ERROR HAS BEEN DETECTED: ',A,/)", {message});
  rt::stop(kRunEndStatus);
}

}  // namespace zelk
