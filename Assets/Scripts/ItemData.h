#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "Item.h"
#include "ItemHints.h"
#include "Lexer.h"

// Item's rows, restorers and families and the story's hint texts, as the scene's items.rows,
// restorers.rows, families.rows and hints.txt declare them (each file's head comment gives its
// format). The rows point into `texts`, which keeps its places as it grows and when the table is
// moved.
struct ItemRowTable {
  std::deque<std::string> texts;
  std::vector<Item::Row> rows;
};
struct RestorerTable {
  std::deque<std::string> texts;
  std::vector<Item::Restorer> rows;
};
struct FamilyTable {
  std::deque<std::string> texts;
  std::vector<Item::Family> rows;
};
struct HintTable {
  std::deque<std::string> texts;
  std::vector<HintRow> rows;
  std::string allDone;
};

// Read a text (words, quotes and comments as eng::Lexer reads them); every line that cannot be
// taken is told in `report` with its file and line, and false is returned when there was any.
// A hint's, a restorer's or a family's flag must be one of `flags` (a family's is doesHaveSTEM).
bool ReadItemRows(std::string_view text, const std::string& file, ItemRowTable* out, eng::LoadReport* report);
bool ReadRestorers(std::string_view text, const std::string& file, const std::vector<Item::Flag>& flags,
                   RestorerTable* out, eng::LoadReport* report);
bool ReadFamilies(std::string_view text, const std::string& file, const std::vector<Item::Flag>& flags,
                  FamilyTable* out, eng::LoadReport* report);
bool ReadHintRows(std::string_view text, const std::string& file, const std::vector<std::string>& flags, HintTable* out,
                  eng::LoadReport* report);
