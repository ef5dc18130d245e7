#pragma once
// The page-class libraries the engine's tests load (tests/pageclass_plugin,
// pageclass_plugin2, pageclass_noexport), as a project names them: a plain
// file name in the folder they are built in.
#include <string>

namespace testing_plugins {

inline std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
inline std::string FileOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The folder all of them are built in.
inline std::string PluginFolder() { return FolderOf(OZMAR_TEST_PAGECLASS_LIBRARY); }
// PluginPageA, PluginPageB, PluginPageC; the icon "PluginIcon".
inline std::string FirstPlugin() { return FileOf(OZMAR_TEST_PAGECLASS_LIBRARY); }
// MyPage and a PluginPageA of its own; the icon "PageIcon"; reports its
// loading and unloading (OzmarTestPluginEvent).
inline std::string SecondPlugin() { return FileOf(OZMAR_TEST_PAGECLASS_LIBRARY2); }
// A record "Hidden" without the export.
inline std::string NoExportPlugin() { return FileOf(OZMAR_TEST_NOEXPORT_LIBRARY); }

}  // namespace testing_plugins
