#!/usr/bin/env python3
"""Writes the expected online-invoicing CSV (QBA/CRVQBL, NMQBL) and RLB-60 CSV (RLBCSV/NIARACSV) files of
the sample invoices (sample_invoices.h), cell by cell as the formats lay them out, quoted by the rule:
a value holding ", ' or ; has its " turned into ' and is enclosed in "; with every value quoted, any
other assigned value is enclosed too. Run it from this folder; the tests compare the writers' bytes."""


def quote(value, all_quoted):
    if any(c in value for c in '"\';'):
        return '"' + value.replace('"', "'") + '"'
    return '"' + value + '"' if all_quoted else value


def write(name, columns, rows, all_quoted=False):
    lines = []
    for row in rows:
        cells = [''] * columns
        for index, value in row.items():
            assert 0 <= index < columns, (name, index)
            cells[index] = quote(value, all_quoted)
        lines.append(';'.join(cells))
    with open(name, 'wb') as f:
        f.write('\r\n'.join(lines).encode('cp1250'))


def titles(texts):
    return dict(enumerate(texts))


BOOK = 'Könyv "Gyakorlat"; 2 db'

# The invoices: (number, type code, original number, issue, delivery, payment, payment text, currency,
# rate, partner, net, vat, gross, partner account, lines). A partner is (name, country, postal code, city,
# street address without the city, tax number, community tax number). A line is (description, VAT column,
# net, vat, gross, net account, VAT account).
ALFA = ('Alfa Kft.', 'HU', '1111', 'Budapest', ' Fő utca 1.', '11111111-2-41', '')
INVOICES = [
    ('2024/000123', 'SZ', '', '2024. 03. 05.', '2024. 03. 04.', '2024. 03. 20.', 'Átutalás', 'HUF', '1', ALFA,
     '12000', '2800', '14800', '311',
     [('Szoftver licenc', '27', '10000', '2700', '12700', '911', '467'),
      (BOOK, '5', '2000', '100', '2100', '911', '467')]),
    ('EU-7', 'SZ', '', '2024. 03. 06.', '2024. 03. 06.', '2024. 04. 05.', 'Átutalás', 'EUR', '390,5',
     ('Beta GmbH', 'DE', '10115', 'Berlin', ' Hauptstraße 5', '', 'DE123456789'),
     '101', '27,27', '128,27', '317',
     [('Tanácsadás', '27', '101', '27,27', '128,27', '923', '467')]),
    ('C-3', 'SZ', '', '2024. 03. 07.', '2024. 03. 07.', '2024. 03. 15.', 'Átutalás', 'HUF', '1',
     ('Gamma Bt.', 'HU', '6720', 'Szeged', ' Kossuth Lajos sugárút 10 B 2 3 12', '22222222-1-13', ''),
     '70000', '0', '70000', '311',
     [('Oktatás', 'TAM', '50000', '0', '50000', '913', '467'),
      ('Terembérlet', 'AAM', '20000', '0', '20000', '913', '467')]),
    ('D-4', 'ES', '', '2024. 03. 08.', '2024. 03. 08.', '2024. 03. 08.', 'Átutalás', 'HUF', '1', ALFA,
     '6000', '1620', '7620', '311',
     [('Anyag', '27', '1000', '270', '1270', '911', '467'),
      ('Előleg', '27', '5000', '1350', '6350', '453', '467')]),
    ('E-55', 'HS', 'E-50', '2024. 03. 11.', '2024. 03. 10.', '2024. 03. 25.', 'Átutalás', 'HUF', '1',
     ('Delta Zrt.', 'HU', '9021', 'Győr', ' Baross Gábor út 7.', '33333333-2-44', ''),
     '80000', '0', '80000', '454',
     [('Építési munka', 'F.AFA', '80000', '0', '80000', '521', '466')]),
    ('SZLA-2024-0042', 'SZ', '', '2024. 03. 12.', '2024. 03. 12.', '2024. 03. 12.', 'Készpénz', 'HUF', '1',
     ('Kiss Anna', 'HU', '4025', 'Debrecen', ' Piac utca 3.', '', ''),
     '3000', '810', '3810', '311',
     [('Javítás', '27', '3000', '810', '3810', '913', '467')]),
]

# ---- QBA and CRVQBL: 44 columns ----
QBA_TITLES = [
    'Számlaszám', 'Számla típus', 'Hivatkozási számlaszám', 'Számla kelte', 'Telj. időpontja', 'Fiz. határidő',
    'Fizetés módja', 'Rendelésszám', 'Nyelv', 'Devizanem', 'Árfolyam bank', 'Árfolyam', 'Partner neve',
    'Partner azonosító', 'Partner országa', 'Partner irsz.', 'Partner város', 'Partner utca', 'Partner adószám',
    'Partner adószám EU', 'Nettó összesen', 'Áfa összesen', 'Bruttó összesen', 'Kifizetett összeg',
    'Kifizetés dátuma', 'Főkönyv vevő', 'Főkönyv vevő azonosító', 'Főkönyvi dátum', 'Futár cég',
    'Termék, szolgáltatás', 'Termék, szolgáltatás azonosító', 'Mennyiség', 'Mennyiségi egység',
    'Nettó egységár', 'Áfakulcs', 'Tétel nettó érték', 'Tétel áfa érték', 'Tétel bruttó érték',
    'Tétel árbevétel főkönyv', 'Tétel árbevétel áfa', 'Tétel gazdasági esemény', 'Tétel áfa gazdasági esemény',
    'Tétel megjegyzés', 'Tétel árrés áfaalap']
assert len(QBA_TITLES) == 44
rows = [titles(QBA_TITLES)]
for (number, kind, original, issue, delivery, payment, method, currency, rate, partner, net, vat, gross,
     account, lines) in INVOICES:
    name, country, postal, city, street, tax, eu = partner
    for description, vat_column, l_net, l_vat, l_gross, net_account, vat_account in lines:
        rows.append({
            0: number, 1: kind, 2: original, 3: issue, 4: delivery, 5: payment, 6: method, 7: '', 8: '',
            9: currency, 10: '', 11: rate, 12: name, 13: '', 14: country, 15: postal, 16: city, 17: street,
            18: tax, 19: eu, 20: net, 21: vat, 22: gross, 23: '', 24: '', 25: account, 26: '', 27: '', 28: '',
            29: description, 30: '', 31: '0', 32: '', 33: '', 34: vat_column, 35: l_net, 36: l_vat,
            37: l_gross, 38: net_account, 39: vat_account, 40: '', 41: '', 42: '', 43: ''})
write('quibill.csv', 44, rows)

# ---- NMQBL: 38 columns, every assigned value quoted ----
NM_TITLES = [
    'Számlaszám', 'Számla típus', 'Hivatkozási számlaszám', 'Hivatkozási számla típus', 'Számla kelte',
    'Telj. időpontja', 'Fiz. határidő', 'Fizetés módja', 'Rendelésszám', 'Nyelv', 'Devizanem', 'Árfolyam bank',
    'Árfolyam', 'Partner neve', 'Partner irsz.', 'Partner város', 'Partner utca', 'Partner adószám',
    'Nettó összesen', 'Áfa összesen', 'Bruttó összesen', 'Főkönyv vevő', 'Főkönyv vevő azonosító',
    'Főkönyvi dátum', 'Termék, szolgáltatás', 'Mennyiség', 'Mennyiségi egység', 'Nettó egységár', 'Áfakulcs',
    'Tétel nettó érték', 'Tétel áfa érték', 'Tétel bruttó érték', 'Tétel árbevétel főkönyv',
    'Tétel árbevétel áfa', 'Tétel gazdasági esemény', 'Tétel áfa gazdasági esemény', 'Tétel megjegyzés',
    'Tétel árrés áfaalap']
assert len(NM_TITLES) == 38
rows = [titles(NM_TITLES)]
for (number, kind, original, issue, delivery, payment, method, currency, rate, partner, net, vat, gross,
     account, lines) in INVOICES:
    name, country, postal, city, street, tax, eu = partner
    for description, vat_column, l_net, l_vat, l_gross, net_account, vat_account in lines:
        # Columns never assigned (3, 8, 11, 21-23, 32-37) stay bare.
        rows.append({
            0: number, 1: kind, 2: original, 4: issue, 5: delivery, 6: payment, 7: method, 9: 'hu',
            10: currency, 12: rate, 13: name, 14: postal, 15: city, 16: street, 17: tax, 18: net, 19: vat,
            20: gross, 24: description, 25: '0', 26: 'db', 27: '0', 28: vat_column, 29: l_net, 30: l_vat,
            31: l_gross})
write('nagymachinator.csv', 38, rows, all_quoted=True)

# ---- RLBCSV and NIARACSV: 21 columns, an invoice row and its line rows ----
RLB_TITLES = ['Verzio', 'Naplo', 'KeltAkod', 'Teljbevsor', 'AfadNetto', 'Fhatafa', 'FmodBrt', 'BizNettod',
              'MszAfad', 'PnevBrtd', 'PirszNfok', 'PvarNtk', 'PcimAfok', 'AdoszAtk', 'MegjBfok', 'DnemBtk',
              'arfolyam', 'kadomsz', 'evaonyt', 'okodonys', 'kiegybiz']


def rlb_invoice(first, journal, issue, delivery, payment, method, number, partner, foreign=None):
    name, postal, city, street, tax = partner
    row = {1: journal, 2: issue, 3: delivery, 4: delivery, 5: payment, 6: method, 7: number, 9: name,
           10: postal, 11: city, 12: street, 13: tax}
    if first:
        row[0] = 'V1.1'
    if foreign:
        row.update(foreign)
    return row


def rlb_line(issued, vat_code, huf, currency_amounts, net_account, vat_account, gross_account, description,
             abroad=False):
    row = {1: 'VT' if issued else 'ST', 4: huf[0], 5: huf[1], 6: huf[2], 10: net_account, 12: vat_account,
           14: gross_account, 17: description}
    if vat_code:
        row[2] = vat_code
    if currency_amounts:
        row.update({7: currency_amounts[0], 8: currency_amounts[1], 9: currency_amounts[2]})
    if net_account:
        row[11] = 'K' if issued else 'T'
    if vat_account:
        row[13] = 'K' if issued else 'T'
    if gross_account:
        row[15] = 'T' if issued else 'K'
    if abroad:
        row[19] = 'T'
    return row


ALFA_RLB = ('Alfa Kft.', '1111', 'Budapest', ' Fő utca 1.', '11111111-2-41')
rows = [titles(RLB_TITLES),
        rlb_invoice(True, 'VF', '2024.03.05', '2024.03.04', '2024.03.20', '1', '2024/000123', ALFA_RLB),
        rlb_line(True, '11', ('10000', '2700', '12700'), None, '911', '467', '311', 'Szoftver licenc'),
        rlb_line(True, '3', ('2000', '100', '2100'), None, '911', '467', '311', BOOK),
        rlb_invoice(False, 'VF', '2024.03.06', '2024.03.06', '2024.04.05', '1', 'EU-7',
                    ('Beta GmbH', '10115', 'Berlin', ' Hauptstraße 5', ''),
                    {15: 'EUR', 16: '390,5', 17: '123456789', 19: 'DE'}),
        rlb_line(True, '11', ('39440,5', '10648,94', '50089,44'), ('101', '27,27', '128,27'), '923', '467',
                 '317', 'Tanácsadás', abroad=True),
        rlb_invoice(False, 'VF', '2024.03.07', '2024.03.07', '2024.03.15', '1', 'C-3',
                    ('Gamma Bt.', '6720', 'Szeged', ' Kossuth Lajos sugárút 10 B 2 3 12', '22222222-1-13')),
        rlb_line(True, None, ('50000', '0', '50000'), None, '913', '467', '311', 'Oktatás'),
        rlb_line(True, None, ('20000', '0', '20000'), None, '913', '467', '311', 'Terembérlet'),
        rlb_invoice(False, 'VF', '2024.03.08', '2024.03.08', '2024.03.08', '1', 'D-4', ALFA_RLB),
        rlb_line(True, '11', ('1000', '270', '1270'), None, '911', '467', '311', 'Anyag'),
        rlb_line(True, '11', ('5000', '1350', '6350'), None, '453', '467', '311', 'Előleg'),
        rlb_invoice(False, 'SF', '2024.03.11', '2024.03.10', '2024.03.25', '1', 'E-55',
                    ('Delta Zrt.', '9021', 'Győr', ' Baross Gábor út 7.', '33333333-2-44')),
        rlb_line(False, None, ('80000', '0', '80000'), None, '521', '466', '454', 'Építési munka'),
        rlb_invoice(False, 'VF', '2024.03.12', '2024.03.12', '2024.03.12', '2', 'SZLA-2024-0042',
                    ('Kiss Anna', '4025', 'Debrecen', ' Piac utca 3.', '')),
        rlb_line(True, '11', ('3000', '810', '3810'), None, '913', '467', '311', 'Javítás'),
        rlb_invoice(False, 'VF', '2024.03.13', '2024.03.13', '2024.03.28', '1', 'H-8', ALFA_RLB)]
write('rlb.csv', 21, rows)
