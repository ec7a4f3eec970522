DELETE * FROM Clan_Fiscalização WHERE Resultado LIKE '%!%%' ESCAPE '!' AND Mid(Pasta, 1, 1) = '2'
