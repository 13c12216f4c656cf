#pragma once

#include <string>

namespace Quorvane {

// Thin wrapper of the platform's dynamic loader for one shared library.
class DynLib {
public:
    // Path: folder + "lib" + name + ".so"; nothing is opened yet.
    DynLib(const std::string& folder, const std::string& name);
    ~DynLib();
    DynLib(const DynLib&) = delete;
    DynLib& operator=(const DynLib&) = delete;

    // False when a library is already open or opening fails.
    bool Load();
    // False when nothing is open or closing fails (the handle is then kept).
    bool Unload();
    // Forgets the handle without closing it: the library stays loaded until
    // the process ends (for libraries whose own threads keep running).
    void Release();
    // Null when nothing is open or the name is not found.
    void* GetSymbol(const std::string& name) const;
    // The loader's text for the last error, empty when there is none.
    std::string DynlibError() const;

    const std::string& GetPath() const { return path_; }
    bool IsLoaded() const { return loaded_; }

private:
    std::string file_name_;
    std::string path_;
    void* handle_ = nullptr;
    bool loaded_ = false;
};

}  // namespace Quorvane
