// SPDX-License-Identifier: MIT
#include "gate/gate_config.h"

#include "link/link_codes.h"
#include "link/link_settings.h"
#include "view/address_list.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kve::gate {

namespace {

// Where a value came from, for the message that refuses it.
struct Place
{
    // Held by reference, so a Place must not outlive the path it was built from; each Place here
    // is a temporary built and used within one error report.
    const QString& path;
    int line;
    QString section;
    QString key;

    QString refuse(const QString& reason) const
    {
        QString where = path + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ");
        if (!section.isEmpty())
            where += QLatin1Char('[') + section + QStringLiteral("] ");
        if (!key.isEmpty())
            where += key + QStringLiteral(": ");
        return where + reason;
    }
};

// Empty or non-decimal text, a leading "+" and any value above max all give nullopt: with max
// 65535, "65535" passes and "65536" does not. Parsing into qulonglong lets values wider than 32
// bits be compared with max before the narrowing cast.
std::optional<uint32_t> parseUnsigned(const QString& text, uint32_t max)
{
    bool ok = false;
    const qulonglong n = text.toULongLong(&ok, 10);
    if (!ok || n > max || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return uint32_t(n);
}

// Matching ignores case, so "ON", "Yes" and "1" give true and "Off", "no" and "0" give false. Any
// other text, an empty value included, gives nullopt for the caller to refuse.
std::optional<bool> parseSwitch(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("on") || t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("off") || t == QLatin1String("no") || t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// A line name or topic prefix is one or more topic levels: no wildcard, no
// empty level, nothing the broker would read as another topic.
bool topicLevelsValid(const QString& text, bool oneLevel)
{
    // The split below rejects empty levels, so "/a", "a/" and "a//b" all fail. With oneLevel set,
    // any "/" fails before that.
    if (text.isEmpty() || text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('#')))
        return false;
    if (oneLevel && text.contains(QLatin1Char('/')))
        return false;
    for (const QString& level : text.split(QLatin1Char('/')))
        if (level.isEmpty())
            return false;
    return !text.contains(QChar(0));
}

using Setter = std::function<QString(const QString& value)>; // "" or the reason

// Handles one key of [broker]. It returns an empty string once the value is stored, or else the
// reason, leaving the field untouched. The port check refuses 0 as well as anything above 65535.
QString brokerKey(BrokerConfig& b, const QString& key, const QString& value)
{
    const std::string v = value.toStdString();
    if (key == QLatin1String("host")) {
        if (value.isEmpty())
            return QStringLiteral("нужно имя или адрес брокера");
        b.host = v;
    } else if (key == QLatin1String("port")) {
        const auto n = parseUnsigned(value, 65535);
        if (!n || *n == 0)
            return QStringLiteral("номер порта 1..65535, а не «%1»").arg(value);
        b.port = uint16_t(*n);
    } else if (key == QLatin1String("tls")) {
        const auto on = parseSwitch(value);
        if (!on)
            return QStringLiteral("on или off, а не «%1»").arg(value);
        b.tls = *on;
    } else if (key == QLatin1String("ca_file")) {
        b.caFile = v;
    } else if (key == QLatin1String("user")) {
        b.user = v;
    } else if (key == QLatin1String("password")) {
        // An inline password is always refused, whatever its value; only password_file is
        // accepted, and ReadPassword reads it.
        return QStringLiteral("пароль не хранится в файле настроек: укажите password_file");
    } else if (key == QLatin1String("password_file")) {
        b.passwordFile = v;
    } else if (key == QLatin1String("client_id")) {
        // The limit counts UTF-8 bytes, 23 * 8 = 184, so a Cyrillic identifier at two bytes a
        // letter may hold at most 92 letters.
        if (value.isEmpty() || value.toUtf8().size() > 23 * 8)
            return QStringLiteral("нужен непустой идентификатор клиента");
        b.clientId = v;
    } else if (key == QLatin1String("topic_prefix")) {
        if (!topicLevelsValid(value, false))
            return QStringLiteral("префикс тем не может быть пустым и содержать «+», «#» или пустой уровень");
        b.topicPrefix = v;
    } else {
        return QStringLiteral("неизвестный ключ");
    }
    return {};
}

// Same contract as brokerKey, for one key of a [line …] section; seen records the key so closeLine
// can tell which required keys were given.
QString lineKey(LineConfig& l, const QString& key, const QString& value, std::set<QString>& seen)
{
    seen.insert(key);
    if (key == QLatin1String("port")) {
        if (value.isEmpty())
            return QStringLiteral("нужен путь к порту или tcp:, rfc2217:, mbtcp: ХОСТ:ПОРТ");
        l.port = value.toStdString();
    } else if (key == QLatin1String("baud")) {
        const auto rate = parseUnsigned(value, 1000000);
        // Walks the speed codes and stores the code whose rate equals the number, so baudIndex
        // holds a code, not the rate. When the text did not parse, rate is empty, the loop ends at
        // once and the refusal below is returned.
        for (uint16_t code = kFirstSpeedCode; rate && code <= kLastSpeedCode; ++code)
            if (baudRateOfIndex(code) == *rate) {
                l.baudIndex = code;
                return {};
            }
        return QStringLiteral("скорость 1200, 2400, 4800, 9600, 19200, 38400, 57600 или 115200, а не «%1»").arg(value);
    } else if (key == QLatin1String("parity")) {
        const QString t = value.toLower();
        if (t == QLatin1String("none"))
            l.parity = kParityNone;
        else if (t == QLatin1String("odd"))
            l.parity = kParityOdd;
        else if (t == QLatin1String("even"))
            l.parity = kParityEven;
        else
            return QStringLiteral("чётность none, odd или even, а не «%1»").arg(value);
    } else if (key == QLatin1String("devices")) {
        // A prefix test on the lowered text, so "search", "Search" and "search 1-10" all take this
        // branch; mid(6) cuts exactly the six letters.
        if (value.toLower().startsWith(QLatin1String("search"))) {
            // "search" tries 1..247; "search 1-10" only those, which is quicker.
            const QString range = value.mid(6).trimmed();
            l.search = true;
            l.addresses.clear();
            if (range.isEmpty())
                return {};
            const AddressList list = ParseAddressList(range);
            // A search range must be one span: "search 1-10" gives searchFirst 1 and searchLast
            // 10, while "search 5" (no dash) and "search 1-3,7" are refused.
            if (!list.ok() || list.addresses.empty() || !range.contains(QLatin1Char('-'))
                || range.contains(QLatin1Char(',')))
                return QStringLiteral("search или search ПЕРВЫЙ-ПОСЛЕДНИЙ (search 1-10), а не «%1»").arg(value);
            l.searchFirst = list.addresses.front();
            l.searchLast = list.addresses.back();
            return {};
        }
        const AddressList list = ParseAddressList(value);
        if (!list.ok())
            return list.error;
        if (list.addresses.empty())
            return QStringLiteral("нужен список адресов (1,3,5-7) или search");
        // An explicit list switches search off, just as the search branch above clears the address
        // list.
        l.search = false;
        l.addresses = list.addresses;
    } else if (key == QLatin1String("period")) {
        // 86,400,000 ms is 24 hours; 0 is accepted.
        const auto n = parseUnsigned(value, 86'400'000);
        if (!n)
            return QStringLiteral("период в миллисекундах 0..86400000, а не «%1»").arg(value);
        l.periodMs = *n;
    } else if (key == QLatin1String("writes")) {
        const auto on = parseSwitch(value);
        if (!on)
            return QStringLiteral("on или off, а не «%1»").arg(value);
        l.writes = *on;
    } else {
        return QStringLiteral("неизвестный ключ");
    }
    return {};
}

} // namespace

// Reads the text line by line and stops at the first problem, whose message names path, line,
// section and key. result.config is set only after every line and section has passed.
ConfigResult ParseGateConfig(const QString& text, const QString& path)
{
    ConfigResult result;
    GateConfig config;
    enum class In
    {
        Nothing,
        Broker,
        Line
    } in = In::Nothing;
    QString section;
    std::set<QString> brokerSeen;
    std::set<QString> lineSeen;
    bool brokerFound = false;
    auto fail = [&](int line, const QString& key, const QString& reason) {
        result.error = Place{path, line, section, key}.refuse(reason);
        return result;
    };
    // A finished line section must name its port, rate, parity and devices.
    auto closeLine = [&]() -> bool {
        // Outside a line section there is nothing to check. The check runs before each new header
        // and once more after the last line.
        if (in != In::Line)
            return true;
        for (const char* needed : {"port", "baud", "parity", "devices"})
            if (!lineSeen.count(QString::fromLatin1(needed))) {
                // Points at the header line of the unfinished section, since a missing key has no
                // line of its own.
                result.error = Place{path, config.lines.back().sourceLine, section, QString::fromLatin1(needed)}.refuse(
                    QStringLiteral("ключ не задан"));
                return false;
            }
        return true;
    };

    // Splitting on LF alone also handles CR LF files, because trimmed() below drops the trailing
    // CR.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        const QString raw = lines[i].trimmed();
        // A line counts as a comment only when "#" or ";" comes first after the blanks; in "key =
        // a # b" the value is "a # b".
        if (raw.isEmpty() || raw.startsWith(QLatin1Char('#')) || raw.startsWith(QLatin1Char(';')))
            continue;
        if (raw.startsWith(QLatin1Char('['))) {
            if (!closeLine())
                return result;
            if (!raw.endsWith(QLatin1Char(']')))
                return fail(number, {}, QStringLiteral("заголовок раздела без «]»"));
            // simplified() collapses inner blanks, so "[ line   north ]" becomes "line north" and
            // the line is named "north".
            section = raw.mid(1, raw.size() - 2).simplified();
            if (section == QLatin1String("broker")) {
                if (brokerFound)
                    return fail(number, {}, QStringLiteral("раздел повторяется"));
                brokerFound = true;
                in = In::Broker;
            } else if (section.startsWith(QLatin1String("line "))) {
                const QString name = section.mid(5).trimmed();
                if (!topicLevelsValid(name, true))
                    return fail(number, {},
                                QStringLiteral("имя линии — один уровень темы: без «/», «+», «#» и не пустое"));
                for (const LineConfig& other : config.lines)
                    if (other.name == name.toStdString())
                        return fail(number, {}, QStringLiteral("линия с таким именем уже есть"));
                if (name == QLatin1String("gateway"))
                    return fail(number, {}, QStringLiteral("имя gateway занято состоянием шлюза"));
                LineConfig line;
                line.name = name.toStdString();
                line.sourceLine = number;
                config.lines.push_back(line);
                lineSeen.clear();
                in = In::Line;
            } else {
                return fail(number, {}, QStringLiteral("неизвестный раздел: ожидается [broker] или [line ИМЯ]"));
            }
            continue;
        }
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        // eq is -1 when the line holds no "=" and 0 when it starts with "=" (an empty key); both
        // are refused.
        if (eq <= 0)
            return fail(number, {}, QStringLiteral("ожидается строка «ключ = значение»"));
        const QString key = raw.left(eq).trimmed();
        const QString value = raw.mid(eq + 1).trimmed();
        if (in == In::Nothing)
            return fail(number, key, QStringLiteral("ключ вне раздела"));
        // brokerSeen covers the single [broker] section, and lineSeen is cleared at each line
        // header, so a key may repeat across line sections but not within one.
        std::set<QString>& seen = in == In::Broker ? brokerSeen : lineSeen;
        if (seen.count(key))
            return fail(number, key, QStringLiteral("ключ задан дважды"));
        seen.insert(key);
        const QString reason = in == In::Broker ? brokerKey(config.broker, key, value)
                                                : lineKey(config.lines.back(), key, value, lineSeen);
        if (!reason.isEmpty())
            return fail(number, key, reason);
    }
    if (!closeLine())
        return result;
    if (config.lines.empty()) {
        result.error = path + QStringLiteral(": нет ни одного раздела [line ИМЯ]: шлюзу нечего опрашивать");
        return result;
    }
    // With tls=on and no port key, a port still at 1883 becomes 8883; an explicit port=1883 stays,
    // because "port" is in brokerSeen.
    if (config.broker.tls && config.broker.port == 1883 && !brokerSeen.count(QStringLiteral("port")))
        config.broker.port = 8883;
    result.config = std::move(config);
    return result;
}

ConfigResult LoadGateConfig(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ConfigResult result;
        result.error = path + QStringLiteral(": файл настроек не открывается: ") + file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf8(bytes);
    // Decoding replaces invalid sequences, so the re-encoded bytes no longer match the file and it
    // is refused.
    if (text.toUtf8() != bytes) {
        ConfigResult result;
        result.error = path + QStringLiteral(": файл настроек не в кодировке UTF-8");
        return result;
    }
    return ParseGateConfig(text, path);
}

// An empty passwordFile gives a result with neither password nor error. With a credentials
// directory, only the file name is kept: password_file /etc/gate/pw and directory /run/creds give
// /run/creds/pw.
PasswordResult ReadPassword(const std::string& passwordFile, const char* credentialsDirectory)
{
    PasswordResult result;
    if (passwordFile.empty())
        return result;
    std::string path = passwordFile;
    const bool credential = credentialsDirectory && *credentialsDirectory;
    if (credential)
        path = std::string(credentialsDirectory) + '/'
               + QFileInfo(QString::fromStdString(passwordFile)).fileName().toStdString();
    const QString shown = QString::fromStdString(path);
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, so the
    // checks below apply to the file itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        result.error = shown + QStringLiteral(": файл пароля не открывается: ")
                       + QString::fromLocal8Bit(strerror(errno));
        return result;
    }
    struct stat st
    {
    };
    // A password others can read is no longer the gateway's alone: refused
    // rather than used. systemd's credentials are the service's own already.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || (!credential && (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0))) {
        ::close(fd);
        result.error = shown
                       + QStringLiteral(": файл пароля должен быть обычным файлом, принадлежать пользователю шлюза "
                                        "и читаться только им (chmod 600)");
        return result;
    }
    std::string text;
    char buffer[512];
    ssize_t n = 0;
    // Reading stops at end of file, on a read error, or once at least 4096 bytes are held. Since
    // the size is checked before each 512-byte chunk, up to 4607 bytes may be kept.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 4096)
        text.append(buffer, size_t(n));
    ::close(fd);
    // Trailing CR and LF are stripped, so "secret\r\n" gives "secret"; any line break still inside
    // means more than one line, which is refused.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty() || text.find('\n') != std::string::npos) {
        result.error = shown + QStringLiteral(": в файле пароля должна быть одна непустая строка");
        return result;
    }
    result.password = text;
    return result;
}

} // namespace kve::gate
