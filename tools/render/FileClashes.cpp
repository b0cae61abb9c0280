/*
 * Finds, before any render writes, the first way a batch of jobs would destroy a file. Each file
 * is keyed by its FileIdentity in one map, so different names for the same file collide; inputs
 * are entered first, then each job's output and optional picture in job order. A write that meets
 * an entry already in the map is described by describeClash. A write that is new is still checked
 * by whyNotReplaceable for a folder or read-only file in its place.
 */
#include "FileClashes.h"
#include "FileIdentity.h"

#include <filesystem>
#include <map>
#include <unistd.h>

namespace FileClashes
{
    namespace
    {
        enum class Role
        {
            input,
            output,
            picture
        };

        struct Use
        {
            Role role;
            // Index of the job in the list given to find, used to name that job's input in
            // messages.
            size_t job;
            juce::File file;
        };

        juce::String describe (const Use& use)
        {
            const auto path = use.file.getFullPathName();

            switch (use.role)
            {
                case Role::input: return "the input " + path;
                case Role::output: return "the output " + path;
                case Role::picture: return "the picture " + path;
            }

            // Reached only for a Role value outside the three named.
            return path;
        }

        /** Why the later use of a file clashes with the earlier one. */
        juce::String describeClash (const std::vector<RenderJob::Options>& jobs, const Use& earlier, const Use& later)
        {
            // The identities already match, so paths that differ as text mean one file reached
            // under two names.
            const auto sameName = earlier.file == later.file;
            const auto alias = sameName ? juce::String() : " (the same file under another name)";

            // A job whose output reaches its own input.
            if (earlier.role == Role::input && later.role == Role::output && earlier.job == later.job)
                return later.file.getFullPathName() + " would replace its own input"
                    + (sameName ? juce::String() : " " + earlier.file.getFullPathName() + alias);

            // Two jobs writing the same file; the message names both jobs' inputs.
            if (earlier.role == Role::output && later.role == Role::output)
                return jobs[earlier.job].input.getFullPathName() + " and " + jobs[later.job].input.getFullPathName()
                    + " would both be written to " + earlier.file.getFullPathName()
                    + (sameName ? juce::String() : " (as " + later.file.getFullPathName() + ")");

            // Every other clash: a picture over anything, or an output over another job's input or
            // picture.
            const auto subject = later.role == Role::picture ? "--plot " + later.file.getFullPathName()
                                                             : later.file.getFullPathName();
            return subject + " would replace " + describe (earlier) + alias;
        }

        bool isReadOnly (const juce::File& file)
        {
            // The permission bits, since access() lets the superuser write anything; and access()
            // for a file only its owner (someone else) may write.
            std::error_code error;
            // On error (for example nothing at the path) the function reports not read-only.
            const auto permissions = std::filesystem::status (file.getFullPathName().toStdString(), error).permissions();
            const auto writable = std::filesystem::perms::owner_write | std::filesystem::perms::group_write
                | std::filesystem::perms::others_write;

            // Read-only when no write bit is set at all, or when access() refuses writing to this
            // process.
            return ! error
                && ((permissions & writable) == std::filesystem::perms::none
                    || ::access (file.getFullPathName().toRawUTF8(), W_OK) != 0);
        }
    }

    juce::String whyNotReplaceable (const juce::File& target, const juce::String& what)
    {
        if (target.isDirectory())
            return what + " " + target.getFullPathName() + " is a folder: give the file a name of its own";

        if (target.existsAsFile() && isReadOnly (target))
            return what + " " + target.getFullPathName() + " is read-only, so it is left as it is: make it writable or choose another name";

        return {};
    }

    juce::String find (const std::vector<RenderJob::Options>& jobs)
    {
        // Keyed by identity; emplace keeps the first use, so the earlier entry is the one a clash
        // is reported against.
        std::map<FileIdentity, Use> uses;

        // The inputs first, so that an output reaching one is told as replacing that input.
        for (size_t i = 0; i < jobs.size(); ++i)
            uses.emplace (FileIdentity::of (jobs[i].input), Use { Role::input, i, jobs[i].input });

        for (size_t i = 0; i < jobs.size(); ++i)
        {
            // The picture is written only when the job has a plot file set.
            std::vector<Use> written { { Role::output, i, jobs[i].output } };

            if (jobs[i].plot != juce::File())
                written.push_back ({ Role::picture, i, jobs[i].plot });

            for (const auto& use : written)
            {
                // A new write stays in the map, so any later write to the same file clashes with
                // it.
                const auto [entry, isNew] = uses.emplace (FileIdentity::of (use.file), use);

                if (! isNew)
                    return describeClash (jobs, entry->second, use);

                // Each write is checked as soon as it is added, and the first problem ends the
                // search, so later jobs are not examined.
                const auto problem = whyNotReplaceable (use.file, use.role == Role::picture ? "the picture" : "the output");

                if (problem.isNotEmpty())
                    return problem;
            }
        }

        return {};
    }
}
