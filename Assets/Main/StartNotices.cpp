/*
 * Turns what went wrong at the start into short Japanese lines for the player, with an empty
 * string meaning there is nothing to tell. The save's notice is chosen by the store's standing,
 * with the reason worked out from its errno. The two notices about skipped settings share one
 * sentence pattern.
 */
#include "StartNotices.h"

#include <cctype>
#include <cerrno>
#include <filesystem>

namespace {

// Why a save cannot be written, as a player can act on it.
std::string UnwritableWhy(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "書きこみが許されていません";
    case EROFS:
      return "読み取り専用の場所です";
    // A used-up quota reads to the player like a full disk; not every platform defines EDQUOT.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "空き容量が足りません";
    case EISDIR:
      return "保存先がフォルダーになっています";
    default:
      return "ファイルを読み書きできません";
  }
}

// How many settings of `what` were skipped, counted in `unit`, and where the first one is.
std::string SkippedNotice(const char* what, size_t count, const char* unit, const std::string& first) {
  // Three skipped lines, the first at game.cfg:12, give "設定ファイルの3行を無視しました" and then "（game.cfg:12
  // ほか）"; a single one drops "ほか".
  return what + std::to_string(count) + unit + "を無視しました\n（" + first + (count > 1 ? " ほか）" : "）");
}

}  // namespace

std::string StoreNotice(const eng::ProgressStore& store) {
  switch (store.GetStanding()) {
    case eng::ProgressStore::Standing::Sound:
      return "";
    case eng::ProgressStore::Standing::DamagedSetAside:
      return "保存データが壊れていたため、別の名前で残して新しく始めました。";
    case eng::ProgressStore::Standing::Newer:
      return "新しい版のゲームの保存データです。\n読みこみますが、ここでは保存しません";
    case eng::ProgressStore::Standing::Unwritable:
      break;
  }
  return "進みぐあいを保存できません。\n（" + UnwritableWhy(store.UnwritableErrno()) + "）";
}

std::string SettingsFileNotice(const std::string& path, const std::vector<std::string>& errors) {
  if (errors.empty()) return "";
  std::string where = errors.front();
  // For path /a/game.cfg, "/a/game.cfg:12: what" becomes "game.cfg:12": the scan stops after the
  // digits. An entry that doesn't start with the path is shown whole.
  if (where.rfind(path + ":", 0) == 0) {
    size_t end = path.size() + 1;
    while (end < where.size() && std::isdigit(static_cast<unsigned char>(where[end]))) ++end;
    where = std::filesystem::path(path).filename().string() + where.substr(path.size(), end - path.size());
  }
  return SkippedNotice("設定ファイルの", errors.size(), "行", where);
}

std::string AddressSettingsNotice(const std::vector<std::string>& skippedKeys) {
  if (skippedKeys.empty()) return "";
  return SkippedNotice("URLの設定の", skippedKeys.size(), "個", skippedKeys.front());
}
