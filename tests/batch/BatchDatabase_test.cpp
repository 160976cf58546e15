// A SQLite table read in place of a data file: the same output as the data file imported from the
// same table as CSV, the options' refusals, and the session file that reads the table again.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <charconv>
#include <sstream>

#include "core/Win1250.h"
#include "session/SessionFile.h"
#include "tests/batch/BatchRun.h"
#include "tests/support/SqliteFile.h"
#include "tests/support/TempDir.h"

namespace {

// A cell: NULL, an integer, a real or a text (UTF-8).
struct TCell {
    enum { Null, Whole, Real, Text } kind = Null;
    long long whole = 0;
    double real = 0;
    std::string text;
};

TCell wholeCell(long long value) {
    return {TCell::Whole, value, 0, {}};
}
TCell realCell(double value) {
    return {TCell::Real, 0, value, {}};
}
TCell textCell(std::string value) {
    return {TCell::Text, 0, 0, std::move(value)};
}

struct TTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<TCell>> rows;
};

std::string csvCell(const TCell& cell) {
    if (cell.kind == TCell::Whole) return std::to_string(cell.whole);
    if (cell.kind == TCell::Real) {
        // As a spreadsheet or a database writes a REAL column: "6.0", not "6".
        char digits[64];
        const auto end = std::to_chars(digits, digits + sizeof digits, cell.real).ptr;
        const std::string text(digits, end);
        return text.find_first_of(".e") == std::string::npos ? text + ".0" : text;
    }
    if (cell.kind != TCell::Text) return "";
    std::string quoted = "\"";
    for (char c : cell.text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string csvText(const TTable& table) {
    std::string text;
    for (size_t c = 0; c < table.columns.size(); ++c)
        text += (c ? "," : "") + csvCell(textCell(table.columns[c]));
    text += "\n";
    for (const auto& row : table.rows) {
        for (size_t c = 0; c < row.size(); ++c)
            text += (c ? "," : "") + csvCell(row[c]);
        text += "\n";
    }
    return text;
}

std::string identifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The table in the database file at `path`, every value bound with its own storage class.
void writeTable(const std::string& path, const TTable& table) {
    SqliteFile db(path);
    std::string create = "CREATE TABLE " + identifier(table.name) + " (";
    std::string marks;
    for (size_t c = 0; c < table.columns.size(); ++c) {
        create += (c ? ", " : "") + identifier(table.columns[c]);
        marks += c ? ", ?" : "?";
    }
    db.exec(create + ")");
    db.exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    const std::string sql = "INSERT INTO " + identifier(table.name) + " VALUES (" + marks + ")";
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &insert, nullptr), SQLITE_OK);
    for (const auto& row : table.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            const int at = static_cast<int>(c) + 1;
            const TCell& cell = row[c];
            if (cell.kind == TCell::Whole) {
                sqlite3_bind_int64(insert, at, cell.whole);
            } else if (cell.kind == TCell::Real) {
                sqlite3_bind_double(insert, at, cell.real);
            } else if (cell.kind == TCell::Text) {
                sqlite3_bind_text(insert, at, cell.text.c_str(), -1, SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(insert, at);
            }
        }
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    db.exec("COMMIT");
}

// A table of credits with every kind of column, missing values and names that break naive SQL.
TTable creditTable() {
    TTable table{"loans; DROP TABLE x -- \"quoted\" 'it's'",
                 {"Checking account", "AMOUNT", "rate;%", "Občina \"kraj\"", "history", "CREDIT"},
                 {}};
    const char* places[] = {"Ljubljana", "Škofja Loka", "Koper; Capodistria", "Tržič \"center\"",
                            "Ptuj ☃"};
    for (long long i = 0; i < 120; ++i) {
        std::vector<TCell> row;
        row.push_back(i % 4 == 0 ? TCell{} : textCell(i % 3 ? "<0" : "0<=X<200"));
        row.push_back(wholeCell(500 + (i * 7919) % 9000));
        row.push_back(realCell(0.5 + static_cast<double>((i * 31) % 97) / 8.0));
        row.push_back(textCell(places[(i * 13) % 5]));
        row.push_back(i % 11 == 0 ? TCell{} : wholeCell((i * 5) % 4));
        row.push_back(textCell((i % 5 == 0 || i % 7 == 0) ? "bad" : "good"));
        table.rows.push_back(std::move(row));
    }
    return table;
}

// The lines of `text` that do not start with "# " (a findings table's own lines).
std::string withoutHeader(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("# ")) kept += line + "\n";
    }
    return kept;
}

class BatchDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const TTable table = creditTable();
        writeTable(db, table);
        const std::string csv = dir.write("loans.csv", csvText(table));
        const TRun imported = run({"import", csv, dataFile});
        ASSERT_EQ(imported.status, 0) << imported.err;
        importWarnings = imported.err;
        tableName = table.name;
    }
    std::vector<std::string> fromDb(std::vector<std::string> args) const {
        args.insert(args.begin() + 1, {"--db", "sqlite://" + db, "--table", tableName});
        return args;
    }
    std::vector<std::string> fromFile(std::vector<std::string> args) const {
        args.insert(args.begin() + 1, dataFile);
        return args;
    }
    TempDir dir;
    std::string db = dir.file("bank.db");
    std::string dataFile = dir.file("loans-tav.CSV");
    std::string tableName;
    std::string importWarnings;
};

}  // namespace

TEST_F(BatchDatabaseTest, EveryCommandGivesWhatTheImportedDataFileGives) {
    const std::vector<std::vector<std::string>> commands = {
        {"fields"},
        {"fields", "--context", "CREDIT = 'bad'"},
        {"rules"},
        {"rank", "--class", "CREDIT"},
        {"rank", "--class", "5", "--context", "AMOUNT > 3000", "--compare1", "HISTORY = 1"},
        {"rank", "--class", "CREDIT", "--conditions", "2", "--top", "10"},
        {"freq", "--class", "CREDIT", "--rule", "3"},
        {"report", "--class", "CREDIT", "--rank"},
        {"findings", "--class", "CREDIT", "--target", "bad", "--min-count", "3"},
        {"findings", "--class", "CREDIT", "--target", "bad", "--sentences", "--conditions", "2"},
    };
    for (const auto& command : commands) {
        const TRun file = run(fromFile(command));
        const TRun table = run(fromDb(command));
        ASSERT_EQ(file.status, 0) << command[0] << ": " << file.err;
        ASSERT_NE(file.out, "") << command[0];
        EXPECT_EQ(table.status, 0) << command[0] << ": " << table.err;
        EXPECT_EQ(withoutHeader(table.out), withoutHeader(file.out)) << command[0];
        // The table is read anew each time: what its import said comes with every command.
        EXPECT_EQ(table.err, importWarnings + file.err) << command[0];
        if (command[0] != "findings") {
            EXPECT_EQ(table.out, file.out) << command[0];
        }
    }
}

TEST_F(BatchDatabaseTest, FindingsNameTheDatabaseAndTheCommandThatReadsItAgain) {
    const TRun findings = run(fromDb({"findings", "--class", "CREDIT", "--target", "bad", "--type",
                                      "AMOUNT=REAL", "--bins", "AMOUNT=3"}));
    ASSERT_EQ(findings.status, 0) << findings.err;
    const std::string url = "sqlite://" + db;
    EXPECT_NE(findings.out.find("# Database: " + url + ", table " + tableName + "\n"),
              std::string::npos)
        << findings.out;
    EXPECT_EQ(findings.out.find("SHA-256"), std::string::npos);
    // The command line of the header gives the same findings again.
    const size_t at = findings.out.find("# Command: tav-batch findings --db ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(findings.out.find("--type 1=REAL --bins 1=3", at), std::string::npos)
        << findings.out.substr(at);
}

TEST_F(BatchDatabaseTest, ImportWritesTheDataFileOfTheCsvImport) {
    const std::string out = dir.file("from-db.CSV");
    const TRun imported = run({"import", "--db", "sqlite:" + db, "--table", tableName, out});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(readFile(out), readFile(dataFile));
    // The origin file beside it names a command that writes it again.
    const std::string origin = readFile(out + ".origin");
    const std::string arguments = origin.substr(origin.find("IMPORT=") + 7);
    EXPECT_TRUE(arguments.starts_with("--table 'loans; DROP")) << origin;
    const std::string again = dir.file("again.CSV");
    const TRun fromFile = run({"import", db, again, "--table", tableName});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(readFile(again), readFile(dataFile));
    const TRun query = run(
        {"import", "--db", "sqlite://" + db, "--query",
         "SELECT \"CREDIT\", count(*) AS n FROM " + identifier(tableName) + " GROUP BY 1", out});
    ASSERT_EQ(query.status, 0) << query.err;
    EXPECT_EQ(query.out.substr(query.out.find('\n') + 1, 2), "0\t");
    EXPECT_NE(readFile(out).find("CREDIT;N"), std::string::npos) << readFile(out);
}

TEST_F(BatchDatabaseTest, ASavedSessionReadsTheTableAgain) {
    const TRun ranked = run(fromDb({"rank", "--class", "CREDIT", "--context", "HISTORY = 1"}));
    ASSERT_EQ(ranked.status, 0) << ranked.err;
    TSessionFile session;
    session.source.kind = "database";
    session.source.database = parseDatabaseSource("sqlite://" + db, tableName, "");
    session.classField = 5;
    session.selectedFields = {0, 1, 2, 3, 4};
    session.context.text = "HISTORY = 1";
    const std::string saved = dir.file("loans.tavs");
    writeSessionFile(saved, session);
    EXPECT_EQ(readSessionFile(saved), session);
    const TRun reopened = run({"rank", "--session", saved});
    ASSERT_EQ(reopened.status, 0) << reopened.err;
    EXPECT_EQ(reopened.out, ranked.out);
}

TEST_F(BatchDatabaseTest, TablesThatCannotBeReadAreErrorsThatSaySo) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"fields", "--db", "sqlite://" + db, "--table", "nope"}, "has no table \"nope\""},
        {{"fields", "--db", "sqlite://" + dataFile, "--table", "t"}, "is not a SQLite database"},
        {{"fields", "--db", "sqlite://" + dir.file("gone.db"), "--table", "t"}, "gone.db"},
        {{"fields", "--db", "sqlite://" + db, "--query", "SELECT x FROM nowhere"},
         "SQLite refused the statement: no such table: nowhere"},
        {{"fields", "--db", "sqlite://" + db, "--query", "SELECT 1 WHERE 0"}, "has no rows"},
        {{"rank", "--db", "postgresql://ann:pw@127.0.0.1:1/db", "--table", "t", "--class", "0"},
         "The database server refused the connection"},
    };
    for (const auto& c : cases) {
        const TRun result = run(c.args);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("pw@"), std::string::npos);
        EXPECT_EQ(result.out, "");
    }
}

TEST(BatchDatabaseOptions, UsageErrorsNameTheOption) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"fields", "--db", "sqlite:///x.db"}, "--db: give the table (--table NAME) or a query"},
        {{"fields", "--db", "sqlite:///x.db", "--table", "t", "--query", "SELECT 1"},
         "--db: give either a table or a query, not both"},
        {{"fields", "--table", "t", "data.csv"}, "--table: given without --db"},
        {{"import", "in.db", "out.CSV", "--table", "t", "--query", "SELECT 1"},
         "--table: give either a table or a query, not both"},
        {{"fields", "--db", "oracle://h/db", "--table", "t"}, "--db: \"oracle://h/db\" is no"},
        {{"fields", "--db", "sqlite:///x.db", "--table", "t", "data.csv"},
         "\"data.csv\" is one file too many"},
        {{"rank", "data.csv", "--class", "0", "--type", "A=SET"}, "--type: given without --db"},
        {{"import", "--db", "sqlite:///x.db", "--table", "t"}, "the output file is needed"},
        {{"import", "--db", "postgres://h/db", "--table", "t", "out.CSV"},
         "--db: a server's table is counted where it is"},
        {{"summary", "--db", "sqlite:///x.db", "--table", "t"}, "--db: not an option"},
    };
    for (const auto& c : cases) {
        const TRun result = run(c.args);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(BatchDatabaseOptions, SessionFilesKeepNoPassword) {
    TSessionFile session;
    session.source.kind = "database";
    session.source.database =
        parseDatabaseSource("postgresql://ann:hunter2@db.example/credit?password=hunter2", "",
                            "SELECT * FROM loans WHERE region = 'north'");
    session.source.database->importWords = {"--type", "3=SET", "--ignore", "0"};
    const std::string text = sessionFileText(session, "/tmp/s.tavs");
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    const TSessionFile read = parseSessionFile(text, "/tmp/s.tavs");
    ASSERT_TRUE(read.source.database);
    EXPECT_EQ(displayUrl(*read.source.database), "postgresql://ann@db.example/credit");
    EXPECT_EQ(read.source.database->query, session.source.database->query);
    EXPECT_EQ(read.source.database->importWords, session.source.database->importWords);
}
