-- The factory preset database that a new installation starts from.
--
-- tools/factorydb runs this script through the SQLite library at build time to produce
-- Presets.db, which is embedded in the plug-in and written out, unchanged, the first time a user
-- has no preset file. Run with the same SQLite version, the script gives the same bytes every
-- time; the tool refuses to write a file that is not exactly four 4096-byte pages.
--
-- The CREATE statements are the ones the plug-in runs itself when a preset file lacks its
-- tables, so that both kinds of file carry the same schema text.

PRAGMA page_size = 4096;
PRAGMA encoding = 'UTF-8';

BEGIN;

-- Created with the schema and never written or read; kept for files already in use.
CREATE TABLE db_info(db_version INT NOT NULL);

-- AUTOINCREMENT keeps ids from ever being given out twice, even after a delete, so a current
-- preset id stored in a host project can never come to name a different preset.
CREATE TABLE presets(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, content TEXT NOT NULL, catalog TEXT NOT NULL);

-- Each content is the plug-in's state document on one line, without the current-preset
-- bookkeeping, exactly as saving a preset from the plug-in writes it.
INSERT INTO presets(id, name, content, catalog) VALUES
    (1, 'Crunch Amp NR',
     '<Hushline><PARAM id="threshold" value="0.08799999952316284180"/><PARAM id="is_on" value="1.00000000000000000000"/></Hushline>',
     'NR'),
    (2, 'HiGain Amp NR',
     '<Hushline><PARAM id="threshold" value="0.13600000739097595215"/><PARAM id="is_on" value="0.00000000000000000000"/></Hushline>',
     'NR'),
    (3, 'Electric Bass NR',
     '<Hushline><PARAM id="threshold" value="0.17599999904632568359"/><PARAM id="is_on" value="1.00000000000000000000"/></Hushline>',
     'NR'),
    (4, 'Acoustic Guitar NR',
     '<Hushline><PARAM id="threshold" value="0.12399999797344207764"/><PARAM id="is_on" value="1.00000000000000000000"/></Hushline>',
     'NR');

COMMIT;
