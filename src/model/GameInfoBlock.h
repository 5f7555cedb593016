// A mobile game offered inside an article (built, then left out of the info's blocks). Whether
// it is installed is asked of the installed scheme query; with none installed it is not.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"
#include <functional>

class GameInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    // The platform's query whether a URL ("scheme://") can be opened; thread-safe.
    static void setSchemeQuery(std::function<bool(const std::string& url)> query);
    static bool canOpenScheme(const std::string& url);

    JV_PROPERTY(std::string, gameTitle, setGameTitle)
    JV_PROPERTY(std::string, scheme, setScheme)
    JV_PROPERTY(std::string, gameType, setGameType)
    JV_PROPERTY(int64_t, size, setSize)
    JV_PROPERTY(int32_t, gradeTotal, setGradeTotal)
    JV_PROPERTY(int32_t, gradeVoice, setGradeVoice)
    JV_PROPERTY(int32_t, gradeOperation, setGradeOperation)
    JV_PROPERTY(int32_t, gradePlayability, setGradePlayability)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(int32_t, payType, setPayType)
    JV_PROPERTY(int32_t, price, setPrice)
    JV_PROPERTY(int32_t, originalPrice, setOriginalPrice)
    JV_PROPERTY(std::string, downloadUrl, setDownloadUrl)
    JV_PROPERTY(std::string, gameID, setGameID)
    JV_PROPERTY(std::string, minVersion, setMinVersion)
    JV_PROPERTY(std::string, gameVersion, setGameVersion)
    JV_PROPERTY(int32_t, downloadCount, setDownloadCount)
    JV_PROPERTY(int32_t, updateTime, setUpdateTime)
    JV_PROPERTY(bool, isInstalled, setIsInstalled)
};
