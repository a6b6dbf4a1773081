#pragma once
// The scroll plug-in's values under its per-user key: where the profile file lives, where the
// plug-in is installed, and the word sum the profile file had when the plug-in last wrote it.
#include "library/files/VoPathname.h"
#include "library/registry/VoRegistry.h"
#include "library/store/VoVFile.h"

#include <stdint.h>

class CProfileRegistry
{
public:
#ifdef _WIN64
    static constexpr const char* kApplication = "Veltrane64";
#else
    static constexpr const char* kApplication = "Veltrane";
#endif
    // Folder under the application-data folder that holds both builds' profile files.
    static constexpr const char* kProfileFolder = "Vorlanthe\\Veltrane\\";
    static constexpr const char* kDataFileValue = "DataFile";
    static constexpr const char* kInstallValue = "Install";
    // REG_DWORD beside DataFile: the expected word sum must outlive the plug-in, because every
    // load treats a file with another sum as invalid and rebuilds it.
    static constexpr const char* kDataSumValue = "DataSum";

    // application: the key under Software\Vorlanthe; tests give their own.
    explicit CProfileRegistry(const char* application = kApplication);
    CProfileRegistry(const CProfileRegistry&) = delete;
    CProfileRegistry& operator=(const CProfileRegistry&) = delete;

    // Buffers of 260 characters; 1 when read, 0 (buffer empty) when the key or value cannot be.
    int ReadDataFile(char* buffer);
    int ReadInstallFolder(char* buffer);
    // <application data>\Vorlanthe\Veltrane\<title>.pro, or null when it cannot be built.
    const char* DefaultProfilePath(const char* title);
    // 1 when the plug-in's key does not exist: never set up, or erased since.
    int IsFirstStart();
    // Writes DataFile and Install for the plug-in at pluginPath and removes any profile left
    // at the default path; 1 when both values were stored whole.
    int SetupFirstStart(const char* pluginPath);
    // DataFile into buffer (260 characters). A value that cannot be read gives way to the
    // default path for the plug-in at pluginPath, which is written back as DataFile. 1 when
    // buffer holds a path.
    int ReadProfilePath(const char* pluginPath, char* buffer);

    uint32_t GetExpectedSum() const
    {
        return m_expectedSum;
    }
    // Keeps sum as the expected sum and stores it in the key (when the key exists: a key that
    // was erased is not brought back by this).
    int SetExpectedSum(uint32_t sum);
    // After a save of the store: its sum becomes the expected sum. 0 when the store has none.
    int KeepSaveSum(VoVFile* store);

private:
    HKEY OpenKey(int create);
    int ReadString(const char* name, char* buffer);
    int WriteString(HKEY key, const char* name, const char* text);
    const char* DefaultPathFor(const char* pluginPath);

    VoRegistry m_registry;
    VoPathname m_work;
    char m_application[256]; // longest key name the registry takes, with its terminator
    uint32_t m_expectedSum;
};
