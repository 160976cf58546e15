#include "core/DatabaseSource.h"

#include <cctype>

#include "core/Errors.h"

namespace {

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The URI without the password of its "user:password@" part and without "password=" parameters.
std::string uriWithoutPassword(const std::string& uri) {
    std::string result = uri;
    const size_t scheme = result.find("://");
    if (scheme != std::string::npos) {
        const size_t hostStart = scheme + 3;
        const size_t hostEnd = result.find_first_of("/?", hostStart);
        const size_t at =
            result.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd - 1);
        if (at != std::string::npos && at >= hostStart) {
            const size_t colon = result.find(':', hostStart);
            if (colon != std::string::npos && colon < at) result.erase(colon, at - colon);
        }
    }
    const size_t question = result.find('?');
    if (question == std::string::npos) return result;
    std::string kept;
    size_t at = question + 1;
    while (at <= result.size()) {
        size_t end = result.find('&', at);
        if (end == std::string::npos) end = result.size();
        const std::string parameter = result.substr(at, end - at);
        if (!parameter.empty() && !startsWithNoCase(parameter, "password="))
            kept += (kept.empty() ? "" : "&") + parameter;
        at = end + 1;
    }
    result.erase(question);
    return kept.empty() ? result : result + "?" + kept;
}

// `text` with what follows each of `marks` up to `stop` characters replaced by "***".
std::string masked(std::string text, const std::string& mark, const std::string& stops) {
    size_t from = 0;
    while (true) {
        size_t found = std::string::npos;
        for (size_t i = from; i + mark.size() <= text.size(); ++i) {
            if (startsWithNoCase(text.substr(i), mark)) {
                found = i;
                break;
            }
        }
        if (found == std::string::npos) return text;
        const size_t start = found + mark.size();
        size_t end = text.find_first_of(stops, start);
        if (end == std::string::npos) end = text.size();
        text.replace(start, end - start, "***");
        from = start + 3;
    }
}

}  // namespace

std::string displayUrl(const TDatabaseSource& source) {
    if (source.kind == TDatabaseKind::Sqlite) {
        return source.location.starts_with("/") ? "sqlite://" + source.location
                                                : "sqlite:" + source.location;
    }
    return uriWithoutPassword(source.location);
}

std::string displayText(const TDatabaseSource& source) {
    return displayUrl(source) +
           (source.query.empty() ? ", table " + source.table : ", query " + source.query);
}

std::vector<std::string> sourceArguments(const TDatabaseSource& source) {
    if (source.query.empty()) return {"--db", displayUrl(source), "--table", source.table};
    return {"--db", displayUrl(source), "--query", source.query};
}

TDatabaseSource parseDatabaseSource(const std::string& url, const std::string& table,
                                    const std::string& query) {
    TDatabaseSource source;
    if (startsWithNoCase(url, "sqlite:")) {
        source.kind = TDatabaseKind::Sqlite;
        std::string path = url.substr(7);
        // "sqlite:///abs" is the absolute path "/abs"; "sqlite://abs" has no host to name.
        if (path.starts_with("//")) {
            path.erase(0, 2);
            if (!path.starts_with("/")) {
                throw ETavError("\"" + url +
                                "\" names no file: write sqlite:///ABSOLUTE/PATH or "
                                "sqlite:RELATIVE/PATH");
            }
        }
        if (path.empty())
            throw ETavError("\"" + url + "\" names no file: write sqlite:///PATH/TO/FILE.db");
        source.location = path;
    } else if (startsWithNoCase(url, "postgresql://") || startsWithNoCase(url, "postgres://")) {
        source.kind = TDatabaseKind::Postgresql;
        source.location = url;
    } else {
        throw ETavError("\"" + withoutPassword(url) +
                        "\" is no database URL: take sqlite:///PATH or postgresql://HOST/DB");
    }
    if (table.empty() == query.empty()) {
        throw ETavError(table.empty() ? "give the table (--table NAME) or a query (--query SQL)"
                                      : "give either a table or a query, not both");
    }
    source.table = table;
    source.query = query;
    return source;
}

std::string withoutPassword(const std::string& text) {
    std::string result = masked(text, "password=", " &;'\"\n");
    // "scheme://user:secret@host": the part between the user's ":" and "@".
    size_t from = 0;
    while (true) {
        const size_t scheme = result.find("://", from);
        if (scheme == std::string::npos) return result;
        const size_t start = scheme + 3;
        const size_t end = result.find_first_of("/? \n", start);
        const size_t stop = end == std::string::npos ? result.size() : end;
        const size_t at = result.rfind('@', stop == 0 ? 0 : stop - 1);
        if (at != std::string::npos && at >= start) {
            const size_t colon = result.find(':', start);
            if (colon != std::string::npos && colon < at)
                result.replace(colon + 1, at - colon - 1, "***");
        }
        from = start;
    }
}
