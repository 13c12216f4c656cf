/*
 * Keeps the identifiers of the scan setting groups in one place, so that code registering a
 * callback and code triggering it can name the same string.
 */
#pragma once

#include <string>

namespace Quorvane::scan {

// GUIDs that name scan setting groups; the core settings run the update
// callbacks registered under them.
class ScanCommonGuid {
public:
    // The values all differ, and a new entry needs its own, since groups sharing one could not be
    // told apart by it. Being static inline, each is a single object shared by every file that
    // includes this header.
    static inline const std::string JobStateModeGuid_ = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";
    static inline const std::string ScanUniformSpacingGuid_ = "8DE3972F-0246-4E1E-8900-34E89B51AB22";
    static inline const std::string ScanExposeSettingGuid_ = "1CEE22EE-8554-4B2A-91E3-FD7D4F7581EF";
    static inline const std::string ScanModeGuid_ = "3576AAC7-1247-4BA6-A038-A80EBCE98714";
    static inline const std::string MatrixEditGuid_ = "A862C6D8-3D8E-4CC3-BE63-8B532784698A";
    static inline const std::string PartDetectionGuid_ = "0CDB3BA5-7B60-45D4-9732-23FA56829B62";
    static inline const std::string ActiveToolGuid_ = "B51E14D5-CA19-4463-B9F0-BC3FE9155559";
    static inline const std::string ToolsParameterChangGuid_ = "E826892F-CE7F-478D-972C-CBC4DC260E30";
    static inline const std::string laserParamGuid_ = "DEA16047-ADEB-4D37-818B-6E4F8DF3ED17";
    static inline const std::string HDRParameterGuid_ = "27BD64CD-647D-447B-8A45-B2A33B3181AC";
};

}  // namespace Quorvane::scan
