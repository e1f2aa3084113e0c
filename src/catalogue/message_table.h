// The rows from which both catalogue lookups fill their tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// One message: its Japanese text (the lookup key, and the text in language 0)
// and its English text (language 1), both UTF-8. `englishFirst`, when not
// empty, is a text the English fill assigns to the key before `english`.
struct MessageRow {
  std::string_view japanese;
  std::string_view english;
  std::string_view englishFirst = {};
};

// Every row, in fill order (370 rows, each with a distinct Japanese text).
std::span<const MessageRow> MessageRows();

// Runs the fill of one language: calls assign(key, text) for each assignment
// in order; a key assigned twice keeps the later text. Language 0 assigns each
// Japanese text to itself; language 1 assigns the English texts, the key-name
// arrows first as words ("Left", ...) and then, before the last row, their own
// glyphs; any other language assigns nothing.
template <class Assign>
void FillMessageTable(int32_t language, Assign&& assign) {
  const std::span<const MessageRow> rows = MessageRows();
  if (language == 0) {
    for (const MessageRow& row : rows) assign(row.japanese, row.japanese);
  } else if (language == 1) {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i + 1 == rows.size()) {
        for (const MessageRow& early : rows) {
          if (!early.englishFirst.empty()) assign(early.japanese, early.english);
        }
      }
      const MessageRow& row = rows[i];
      assign(row.japanese, row.englishFirst.empty() ? row.english : row.englishFirst);
    }
  }
}
