#include "Quorvane/camera/DynLib.h"

#include <dlfcn.h>

namespace Quorvane {

DynLib::DynLib(const std::string& folder, const std::string& name)
    : file_name_("lib" + name + ".so"),
      path_(folder.empty() || folder.back() == '/' ? folder + file_name_ : folder + "/" + file_name_) {}

DynLib::~DynLib() {
    if (handle_ != nullptr) {
        Unload();
    }
}

bool DynLib::Load() {
    if (handle_ != nullptr) {
        return false;
    }
    handle_ = ::dlopen(path_.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    loaded_ = handle_ != nullptr;
    return loaded_;
}

bool DynLib::Unload() {
    if (handle_ == nullptr) {
        return false;
    }
    if (::dlclose(handle_) != 0) {
        return false;
    }
    handle_ = nullptr;
    loaded_ = false;
    return true;
}

void DynLib::Release() {
    handle_ = nullptr;
    loaded_ = false;
}

void* DynLib::GetSymbol(const std::string& name) const {
    if (handle_ == nullptr) {
        return nullptr;
    }
    return ::dlsym(handle_, name.c_str());
}

std::string DynLib::DynlibError() const {
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace Quorvane
